#include "models/catalogue_cells.h"

#include "util/number_text.h"

namespace quorvane {

namespace {

const nlohmann::json& nullValue() {
  static const nlohmann::json value;
  return value;
}

[[noreturn]] void kindError(const char* caption, const char* expected,
                            const nlohmann::json& found) {
  throw CatalogueTypeError(std::string("Catalogue cell \"") + caption + "\": expected " + expected +
                           ", found " + found.type_name());
}

bool isMissing(const nlohmann::json& value) {
  return value.is_null();
}

// Every element must be a string; the shared rule of text lists and first-text cells.
std::vector<std::string> stringElements(const nlohmann::json& array, const char* caption) {
  std::vector<std::string> texts;
  texts.reserve(array.size());
  for (const nlohmann::json& element : array) {
    if (!element.is_string()) kindError(caption, "an array of texts", element);
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

std::optional<std::string> firstString(const nlohmann::json& array, const char* caption) {
  std::vector<std::string> texts = stringElements(array, caption);
  if (texts.empty()) return std::nullopt;
  return std::move(texts.front());
}

}  // namespace

std::vector<std::string> getSapList(const nlohmann::json& value) {
  if (isMissing(value)) return {};
  if (!value.is_array()) return {CatalogueCells::valueText(value)};
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (const nlohmann::json& element : value) texts.push_back(CatalogueCells::valueText(element));
  return texts;
}

std::vector<double> getPriceList(const nlohmann::json& value) {
  if (isMissing(value)) return {};
  if (value.is_number()) return {value.get<double>()};
  if (!value.is_array()) {
    std::optional<double> parsed = tryParseDouble(CatalogueCells::valueText(value));
    if (!parsed) return {};
    return {*parsed};
  }
  std::vector<double> prices;
  prices.reserve(value.size());
  for (const nlohmann::json& element : value) {
    if (element.is_number()) {
      prices.push_back(element.get<double>());
      continue;
    }
    std::string text = CatalogueCells::valueText(element);
    std::optional<double> parsed = tryParseDouble(text);
    if (!parsed) {
      throw CatalogueTypeError("Catalogue price list: \"" + text + "\" is not a number");
    }
    prices.push_back(*parsed);
  }
  return prices;
}

namespace CatalogueCells {

std::string valueText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return formatDouble(value.get<double>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::array: {
      std::string text = "[";
      bool first = true;
      for (const nlohmann::json& element : value) {
        if (!first) text += ", ";
        first = false;
        text += valueText(element);
      }
      return text + "]";
    }
    case nlohmann::json::value_t::object: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) text += ", ";
        first = false;
        text += key + ": " + valueText(member);
      }
      return text + "}";
    }
    default:
      return "";
  }
}

const nlohmann::json& cell(const nlohmann::json& row, const char* caption) {
  if (!row.is_object()) return nullValue();
  auto found = row.find(caption);
  return found == row.end() ? nullValue() : *found;
}

std::optional<std::string> text(const nlohmann::json& row, const char* caption) {
  const nlohmann::json& value = cell(row, caption);
  if (isMissing(value)) return std::nullopt;
  if (!value.is_string()) kindError(caption, "a text", value);
  return value.get<std::string>();
}

std::string textOfAnyValue(const nlohmann::json& row, const char* caption) {
  return valueText(cell(row, caption));
}

std::vector<std::string> textList(const nlohmann::json& row, const char* caption) {
  const nlohmann::json& value = cell(row, caption);
  if (isMissing(value)) return {};
  if (value.is_string()) return {value.get<std::string>()};
  if (!value.is_array()) kindError(caption, "a text or an array of texts", value);
  return stringElements(value, caption);
}

std::vector<std::string> textListAnySingleValue(const nlohmann::json& row, const char* caption) {
  const nlohmann::json& value = cell(row, caption);
  if (isMissing(value)) return {};
  if (!value.is_array()) return {valueText(value)};
  return stringElements(value, caption);
}

std::optional<std::string> firstTextElseTextOfAnyValue(const nlohmann::json& row,
                                                       const char* caption) {
  const nlohmann::json& value = cell(row, caption);
  if (value.is_array()) return firstString(value, caption);
  return valueText(value);
}

std::optional<std::string> firstTextElseText(const nlohmann::json& row, const char* caption) {
  const nlohmann::json& value = cell(row, caption);
  if (isMissing(value)) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_array()) kindError(caption, "a text or an array of texts", value);
  return firstString(value, caption);
}

nlohmann::json parseFile(std::string_view text) {
  nlohmann::json file;
  try {
    file = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {  // syntax errors and number overflow
    throw CatalogueFormatError(std::string("Catalogue is not valid JSON: ") + error.what());
  }
  return file;
}

void checkFile(const nlohmann::json& file) {
  if (!file.is_object()) {
    throw CatalogueTypeError(std::string("Catalogue: expected an object, found ") +
                             file.type_name());
  }
}

void checkTable(const nlohmann::json& table, const char* name) {
  if (table.is_null()) return;
  if (!table.is_array()) {
    throw CatalogueTypeError(std::string("Catalogue table \"") + name +
                             "\": expected an array, found " + table.type_name());
  }
  for (const nlohmann::json& row : table) {
    if (!row.is_object()) {
      throw CatalogueTypeError(std::string("Catalogue table \"") + name +
                               "\": expected row objects, found " + row.type_name());
    }
  }
}

}  // namespace CatalogueCells
}  // namespace quorvane
