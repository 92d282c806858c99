#include "models/catalogue_stream_reader.h"

#include <exception>
#include <utility>

#include "models/catalogue_cells.h"
#include "models/catalogue_errors.h"

namespace quorvane {

namespace {

using json = nlohmann::json;

// What happened to one registered table while scanning; only its last member counts.
struct TableState {
  std::optional<std::string> shapeError;  // not an array, or a row that is not an object
  std::exception_ptr rowError;            // the first row its reader refused
};

class Handler {
 public:
  explicit Handler(std::vector<CatalogueStreamReader::Table>& tables)
      : tables_(tables), states_(tables.size()) {}

  bool null() { return scalar(json(nullptr), "null"); }
  bool boolean(bool value) { return scalar(json(value), "boolean"); }
  bool number_integer(json::number_integer_t value) { return scalar(json(value), "number"); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value), "number"); }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return scalar(json(value), "number");
  }
  bool string(json::string_t& value) { return scalar(json(std::move(value)), "string"); }
  bool binary(json::binary_t&) { return scalar(json(), "binary"); }

  bool start_object(std::size_t) { return open(json::value_t::object, "object"); }
  bool start_array(std::size_t) { return open(json::value_t::array, "array"); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& name) {
    if (depth_ == 1) {
      current_ = find(name);
      if (current_) {
        // A repeated member replaces the earlier one, as in a parsed object.
        tables_[*current_].clear();
        states_[*current_] = TableState{};
      }
    } else if (!building_.empty()) {
      pendingKey_ = std::move(name);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // The parser's own message quotes the text it last read; the catalogue text is secret.
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&error)) {
      throw CatalogueFormatError("Catalogue is not valid JSON: syntax error at byte " +
                                 std::to_string(syntax->byte));
    }
    throw CatalogueFormatError("Catalogue is not valid JSON: error " + std::to_string(error.id));
  }

  // The errors in reading order, once the whole text has been scanned.
  void finish() {
    if (fileKind_) {
      throw CatalogueTypeError(std::string("Catalogue: expected an object, found ") + fileKind_);
    }
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (states_[i].shapeError) throw CatalogueTypeError(*states_[i].shapeError);
      if (states_[i].rowError) std::rethrow_exception(states_[i].rowError);
    }
  }

 private:
  std::optional<std::size_t> find(const std::string& name) const {
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      if (tables_[i].name == name) return i;
    }
    return std::nullopt;
  }

  // A value at the current position that is not inside a row being built.
  void placed(const char* kind, bool opens) {
    if (depth_ == 0) {
      if (!opens || std::string_view(kind) != "object") fileKind_ = kind;
      return;
    }
    if (!current_) return;
    TableState& state = states_[*current_];
    if (depth_ == 1) {
      inTable_ = false;
      if (std::string_view(kind) == "array") {
        inTable_ = opens;
      } else if (std::string_view(kind) != "null" && !state.shapeError) {
        state.shapeError =
            "Catalogue table \"" + tables_[*current_].name + "\": expected an array, found " + kind;
      }
    } else if (depth_ == 2 && inTable_ && std::string_view(kind) != "object" && !state.shapeError) {
      state.shapeError = "Catalogue table \"" + tables_[*current_].name +
                         "\": expected row objects, found " + kind;
    }
  }

  bool scalar(json value, const char* kind) {
    if (building_.empty()) {
      placed(kind, false);
      return true;
    }
    insert(std::move(value));
    return true;
  }

  json* insert(json value) {
    json& parent = *building_.back();
    if (parent.is_object()) return &(parent[pendingKey_] = std::move(value));
    parent.push_back(std::move(value));
    return &parent.back();
  }

  bool open(json::value_t type, const char* kind) {
    if (depth_ >= CatalogueCells::kMaxNesting) {
      throw CatalogueFormatError("Catalogue is not valid JSON: nested more than " +
                                 std::to_string(CatalogueCells::kMaxNesting) + " levels deep");
    }
    if (!building_.empty()) {
      building_.push_back(insert(json(type)));
    } else if (depth_ == 2 && inTable_ && current_ && type == json::value_t::object) {
      row_ = json(json::value_t::object);
      building_.push_back(&row_);
    } else {
      placed(kind, true);
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (!building_.empty()) {
      building_.pop_back();
      if (building_.empty()) readRow();
    } else if (depth_ == 1) {
      inTable_ = false;
    }
    return true;
  }

  void readRow() {
    TableState& state = states_[*current_];
    if (state.rowError) return;  // only the first refused row is told
    try {
      tables_[*current_].read(row_);
    } catch (...) {
      state.rowError = std::current_exception();
    }
  }

  std::vector<CatalogueStreamReader::Table>& tables_;
  std::vector<TableState> states_;
  std::size_t depth_ = 0;
  const char* fileKind_ = nullptr;
  std::optional<std::size_t> current_;
  bool inTable_ = false;
  json row_;
  std::vector<json*> building_;
  std::string pendingKey_;
};

}  // namespace

void CatalogueStreamReader::table(const char* name, RowReader read, Clear clear) {
  tables_.push_back(Table{name, std::move(read), std::move(clear)});
}

void CatalogueStreamReader::read(std::string_view text) {
  Handler handler(tables_);
  try {
    json::sax_parse(text.begin(), text.end(), &handler);
  } catch (const json::exception& error) {  // thrown by the parser outside the handler
    throw CatalogueFormatError("Catalogue is not valid JSON: error " + std::to_string(error.id));
  }
  handler.finish();
}

}  // namespace quorvane
