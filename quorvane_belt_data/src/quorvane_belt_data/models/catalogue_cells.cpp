#include "quorvane_belt_data/models/catalogue_cells.h"

#include <cstring>

#include "quorvane_belt_data/util/number_text.h"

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
      throw CatalogueTypeError("Catalogue price list: element " + std::to_string(prices.size()) +
                               " is not a number");
    }
    prices.push_back(*parsed);
  }
  return prices;
}

namespace CatalogueCells {

namespace {

void appendValueText(std::string& text, const nlohmann::json& value, std::size_t depth) {
  if (depth > kMaxNesting) {
    throw CatalogueTypeError("Catalogue cell nested more than " + std::to_string(kMaxNesting) +
                             " levels deep");
  }
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      text += value.get_ref<const std::string&>();
      return;
    case nlohmann::json::value_t::number_integer:
      text += std::to_string(value.get<std::int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      text += std::to_string(value.get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      text += formatDouble(value.get<double>());
      return;
    case nlohmann::json::value_t::boolean:
      text += value.get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::null:
      text += "null";
      return;
    case nlohmann::json::value_t::array: {
      text += '[';
      bool first = true;
      for (const nlohmann::json& element : value) {
        if (!first) text += ", ";
        first = false;
        appendValueText(text, element, depth + 1);
      }
      text += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      text += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) text += ", ";
        first = false;
        text += key;
        text += ": ";
        appendValueText(text, member, depth + 1);
      }
      text += '}';
      return;
    }
    default:
      return;
  }
}

}  // namespace

std::string valueText(const nlohmann::json& value) {
  std::string text;
  appendValueText(text, value, 0);
  return text;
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
  // Nesting is bounded while parsing, so no later walk over the value can exhaust the stack.
  const auto boundDepth = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                       event == nlohmann::json::parse_event_t::array_start;
    if (opens && static_cast<std::size_t>(depth) >= kMaxNesting) {
      throw CatalogueFormatError("Catalogue is not valid JSON: nested more than " +
                                 std::to_string(kMaxNesting) + " levels deep");
    }
    return true;
  };
  nlohmann::json file;
  try {
    file = nlohmann::json::parse(text.begin(), text.end(), boundDepth);
  } catch (const nlohmann::json::parse_error& error) {
    // The parser's own message quotes the text it last read; the catalogue text is secret.
    throw CatalogueFormatError("Catalogue is not valid JSON: syntax error at byte " +
                               std::to_string(error.byte));
  } catch (const nlohmann::json::exception& error) {  // number overflow and the like
    throw CatalogueFormatError("Catalogue is not valid JSON: error " + std::to_string(error.id));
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

// ---- Rows of the token reader: the same column kinds over CatalogueValue --------------------

namespace quorvane {

namespace {

using Kind = CatalogueValue::Kind;

const CatalogueValue& nullCell() {
  static const CatalogueValue value;
  return value;
}

[[noreturn]] void kindError(const char* caption, const char* expected,
                            const CatalogueValue& found) {
  throw CatalogueTypeError(std::string("Catalogue cell \"") + caption + "\": expected " + expected +
                           ", found " + found.typeName());
}

std::vector<std::string> stringElements(const CatalogueValue& array, const char* caption) {
  std::vector<std::string> texts;
  texts.reserve(array.count);
  for (std::uint32_t i = 0; i < array.count; ++i) {
    const CatalogueValue& element = array.elements[i];
    if (element.kind != Kind::string) kindError(caption, "an array of texts", element);
    texts.emplace_back(element.text);
  }
  return texts;
}

std::optional<std::string> firstString(const CatalogueValue& array, const char* caption) {
  for (std::uint32_t i = 0; i < array.count; ++i) {
    if (array.elements[i].kind != Kind::string) {
      kindError(caption, "an array of texts", array.elements[i]);
    }
  }
  if (array.count == 0) return std::nullopt;
  return std::string(array.elements[0].text);
}

void appendCellText(std::string& text, const CatalogueValue& value) {
  switch (value.kind) {
    case Kind::string:
    case Kind::integer:
      text += value.text;
      return;
    case Kind::number:
      text += formatDouble(value.number);
      return;
    case Kind::boolean:
      text += value.boolean ? "true" : "false";
      return;
    case Kind::null:
      text += "null";
      return;
    case Kind::array:
      text += '[';
      for (std::uint32_t i = 0; i < value.count; ++i) {
        if (i > 0) text += ", ";
        appendCellText(text, value.elements[i]);
      }
      text += ']';
      return;
  }
}

}  // namespace

const CatalogueValue* CatalogueRow::find(const char* caption) const {
  if (lookups == nullptr) return find(std::string_view(caption));
  std::vector<Lookup>& known = *lookups;
  const std::size_t at = lookupsMade++;
  if (at < known.size()) {
    const Lookup& earlier = known[at];
    // Equal texts (strncmp stops at the caption's end, which must also be the earlier one's).
    if (caption == earlier.address ||
        (std::strncmp(caption, earlier.caption.c_str(), earlier.caption.size()) == 0 &&
         caption[earlier.caption.size()] == '\0')) {
      return earlier.index < 0 ? nullptr : &values[static_cast<std::size_t>(earlier.index)];
    }
  }
  const CatalogueValue* found = find(std::string_view(caption));
  Lookup lookup{caption, caption,
                found == nullptr ? -1 : static_cast<std::int32_t>(found - values.data())};
  if (at < known.size()) {
    known[at] = std::move(lookup);
  } else if (at == known.size()) {
    known.push_back(std::move(lookup));
  }
  return found;
}

const char* CatalogueValue::typeName() const {
  switch (kind) {
    case Kind::null:
      return "null";
    case Kind::boolean:
      return "boolean";
    case Kind::integer:
    case Kind::number:
      return "number";
    case Kind::string:
      return "string";
    case Kind::array:
      return "array";
  }
  return "null";
}

std::vector<std::string> getSapList(const CatalogueValue& value) {
  if (value.kind == Kind::null) return {};
  if (value.kind != Kind::array) return {CatalogueCells::valueText(value)};
  std::vector<std::string> texts;
  texts.reserve(value.count);
  for (std::uint32_t i = 0; i < value.count; ++i) {
    texts.push_back(CatalogueCells::valueText(value.elements[i]));
  }
  return texts;
}

std::vector<double> getPriceList(const CatalogueValue& value) {
  const auto isNumber = [](const CatalogueValue& v) {
    return v.kind == Kind::integer || v.kind == Kind::number;
  };
  if (value.kind == Kind::null) return {};
  if (isNumber(value)) return {value.number};
  if (value.kind != Kind::array) {
    std::optional<double> parsed = tryParseDouble(CatalogueCells::valueText(value));
    if (!parsed) return {};
    return {*parsed};
  }
  std::vector<double> prices;
  prices.reserve(value.count);
  for (std::uint32_t i = 0; i < value.count; ++i) {
    const CatalogueValue& element = value.elements[i];
    if (isNumber(element)) {
      prices.push_back(element.number);
      continue;
    }
    std::optional<double> parsed = tryParseDouble(CatalogueCells::valueText(element));
    if (!parsed) {
      throw CatalogueTypeError("Catalogue price list: element " + std::to_string(prices.size()) +
                               " is not a number");
    }
    prices.push_back(*parsed);
  }
  return prices;
}

namespace CatalogueCells {

std::string valueText(const CatalogueValue& value) {
  if (value.kind == Kind::string || value.kind == Kind::integer) return std::string(value.text);
  std::string text;
  appendCellText(text, value);
  return text;
}

const CatalogueValue& cell(const CatalogueRow& row, const char* caption) {
  const CatalogueValue* found = row.find(caption);
  return found ? *found : nullCell();
}

std::optional<std::string> text(const CatalogueRow& row, const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::null) return std::nullopt;
  if (value.kind != Kind::string) kindError(caption, "a text", value);
  return std::string(value.text);
}

std::string textOfAnyValue(const CatalogueRow& row, const char* caption) {
  return valueText(cell(row, caption));
}

std::vector<std::string> textList(const CatalogueRow& row, const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::null) return {};
  if (value.kind == Kind::string) return {std::string(value.text)};
  if (value.kind != Kind::array) kindError(caption, "a text or an array of texts", value);
  return stringElements(value, caption);
}

std::vector<std::string> textListAnySingleValue(const CatalogueRow& row, const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::null) return {};
  if (value.kind != Kind::array) return {valueText(value)};
  return stringElements(value, caption);
}

namespace {

// The texts of an array whose elements must all be strings, packed from their views.
TextList stringElementList(const CatalogueValue& array, const char* caption) {
  for (std::uint32_t i = 0; i < array.count; ++i) {
    if (array.elements[i].kind != Kind::string) {
      kindError(caption, "an array of texts", array.elements[i]);
    }
  }
  struct ElementTexts {
    const CatalogueValue* elements;
    const std::string_view& operator[](std::size_t i) const { return elements[i].text; }
  };
  return TextList::fromTexts(ElementTexts{array.elements}, array.count);
}

}  // namespace

TextList textListCell(const nlohmann::json& row, const char* caption) {
  return TextList(textList(row, caption));
}

TextList textListAnySingleValueCell(const nlohmann::json& row, const char* caption) {
  return TextList(textListAnySingleValue(row, caption));
}

TextList textListCell(const CatalogueRow& row, const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::null) return {};
  if (value.kind == Kind::string) return TextList::fromViews(&value.text, 1);
  if (value.kind != Kind::array) kindError(caption, "a text or an array of texts", value);
  return stringElementList(value, caption);
}

TextList textListAnySingleValueCell(const CatalogueRow& row, const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::null) return {};
  // Texts and integer digits are their own value text: no copy.
  if (value.kind == Kind::string || value.kind == Kind::integer) {
    return TextList::fromViews(&value.text, 1);
  }
  if (value.kind != Kind::array) {
    const std::string text = valueText(value);
    const std::string_view view = text;
    return TextList::fromViews(&view, 1);
  }
  return stringElementList(value, caption);
}

std::optional<std::string> firstTextElseTextOfAnyValue(const CatalogueRow& row,
                                                       const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::array) return firstString(value, caption);
  return valueText(value);
}

std::optional<std::string> firstTextElseText(const CatalogueRow& row, const char* caption) {
  const CatalogueValue& value = cell(row, caption);
  if (value.kind == Kind::null) return std::nullopt;
  if (value.kind == Kind::string) return std::string(value.text);
  if (value.kind != Kind::array) kindError(caption, "a text or an array of texts", value);
  return firstString(value, caption);
}

}  // namespace CatalogueCells
}  // namespace quorvane
