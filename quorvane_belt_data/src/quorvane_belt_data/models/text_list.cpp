#include "quorvane_belt_data/models/text_list.h"

#include <cstring>
#include <stdexcept>

namespace quorvane {

namespace {

std::uint32_t readNumber(const char* at) {
  std::uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

constexpr std::size_t kNumber = sizeof(std::uint32_t);

}  // namespace

TextList TextList::fromViews(const std::string_view* texts, std::size_t count) {
  TextList list;
  list.build(texts, count);
  return list;
}

TextList::TextList(const std::vector<std::string>& texts) {
  build(texts, texts.size());
}

TextList::TextList(std::initializer_list<std::string> texts) {
  build(texts.begin(), texts.size());
}

TextList::TextList(const TextList& other) {
  if (!other.block_) return;
  const std::size_t bytes = other.blockSize();
  block_.reset(new char[bytes]);
  std::memcpy(block_.get(), other.block_.get(), bytes);
}

TextList& TextList::operator=(const TextList& other) {
  if (this != &other) *this = TextList(other);
  return *this;
}

std::uint32_t TextList::count() const {
  return readNumber(block_.get());
}

std::size_t TextList::blockSize() const {
  const std::uint32_t n = count();
  return kNumber * (n + 1) + readNumber(block_.get() + kNumber * n);
}

std::string_view TextList::view(std::size_t index) const {
  const char* block = block_.get();
  const std::size_t n = count();
  const std::size_t begin = index == 0 ? 0 : readNumber(block + kNumber * index);
  const std::size_t end = readNumber(block + kNumber * (index + 1));
  return {block + kNumber * (n + 1) + begin, end - begin};
}

const std::string TextList::at(std::size_t index) const {
  if (index >= size()) {
    throw std::out_of_range("TextList::at: index " + std::to_string(index) + " >= size " +
                            std::to_string(size()));
  }
  return (*this)[index];
}

std::vector<std::string> TextList::texts() const {
  std::vector<std::string> texts;
  texts.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) texts.emplace_back(view(i));
  return texts;
}

void TextList::push_back(std::string_view text) {
  std::vector<std::string> all = texts();
  all.emplace_back(text);
  *this = TextList(all);
}

void TextList::assign(std::size_t count, std::string_view text) {
  *this = TextList(std::vector<std::string>(count, std::string(text)));
}

void TextList::resize(std::size_t size) {
  std::vector<std::string> all = texts();
  all.resize(size);
  *this = TextList(all);
}

bool operator==(const TextList& a, const TextList& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  const std::size_t bytes = a.blockSize();
  return bytes == b.blockSize() && std::memcmp(a.block_.get(), b.block_.get(), bytes) == 0;
}

bool operator==(const TextList& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (a.view(i) != b[i]) return false;
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const TextList& list) {
  out << '[';
  for (std::size_t i = 0; i < list.size(); ++i)
    out << (i == 0 ? "" : ", ") << '"' << list.view(i) << '"';
  return out << ']';
}

}  // namespace quorvane
