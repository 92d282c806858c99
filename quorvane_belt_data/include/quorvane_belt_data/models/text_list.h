#pragma once

// A list cell of a catalogue row: a short list of short texts (widths, groove counts, article
// numbers), tens of thousands of them per catalogue. Held as one block (count, end offsets and
// the characters one after another), so a list costs one allocation of about its characters
// instead of 32 bytes per element and a second allocation for every element longer than 15
// characters; an empty list allocates nothing. Elements read as texts like those of the
// std::vector<std::string> it replaces; edits (for tests and copies of rows) rebuild the block.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class TextList {
 public:
  using value_type = std::string;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;

  // Reads the elements by value: a text's characters live in the list's block.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;

    const_iterator() = default;
    const_iterator(const TextList* list, std::size_t index) : list_(list), index_(index) {}

    const std::string operator*() const { return (*list_)[index_]; }
    const std::string operator[](difference_type offset) const {
      return (*list_)[static_cast<std::size_t>(static_cast<difference_type>(index_) + offset)];
    }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --index_;
      return before;
    }
    const_iterator& operator+=(difference_type offset) {
      index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + offset);
      return *this;
    }
    const_iterator& operator-=(difference_type offset) { return *this += -offset; }
    friend const_iterator operator+(const_iterator it, difference_type offset) {
      return it += offset;
    }
    friend const_iterator operator+(difference_type offset, const_iterator it) {
      return it += offset;
    }
    friend const_iterator operator-(const_iterator it, difference_type offset) {
      return it -= offset;
    }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.index_ <=> b.index_;
    }

   private:
    const TextList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = const_iterator;

  TextList() = default;
  TextList(const std::vector<std::string>& texts);  // NOLINT: a list cell reads as a text list
  TextList(std::initializer_list<std::string> texts);
  TextList(const TextList& other);
  TextList(TextList&& other) noexcept = default;
  TextList& operator=(const TextList& other);
  TextList& operator=(TextList&& other) noexcept = default;
  ~TextList() = default;

  // A list of `count` texts read from `texts` (views that need not outlive the call).
  static TextList fromViews(const std::string_view* texts, std::size_t count);
  // The same from texts[0] .. texts[count - 1] of anything that gives texts with size() and
  // data(), so that callers need not gather views first.
  template <class Texts>
  static TextList fromTexts(const Texts& texts, std::size_t count) {
    TextList list;
    list.build(texts, count);
    return list;
  }

  std::size_t size() const { return block_ ? count() : 0; }
  bool empty() const { return size() == 0; }

  // The element at `index` (unchecked, like a vector's).
  std::string_view view(std::size_t index) const;
  // Const: assigning to an element of a list that holds no std::string must not compile.
  const std::string operator[](std::size_t index) const { return std::string(view(index)); }
  // The element at `index`; std::out_of_range past the end.
  const std::string at(std::size_t index) const;
  const std::string front() const { return (*this)[0]; }
  const std::string back() const { return (*this)[size() - 1]; }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // The texts as a vector, for callers that keep or edit them. (No implicit conversion: a
  // reference into the converted temporary would dangle.)
  std::vector<std::string> texts() const;

  void clear() { block_.reset(); }
  void push_back(std::string_view text);
  // Replaces the texts with `count` copies of `text`.
  void assign(std::size_t count, std::string_view text);
  // Keeps the first `size` texts, or appends empty texts up to `size`.
  void resize(std::size_t size);

  friend bool operator==(const TextList& a, const TextList& b);
  friend bool operator==(const TextList& a, const std::vector<std::string>& b);

 private:
  std::uint32_t count() const;
  std::size_t blockSize() const;
  // Packs texts[0] .. texts[count - 1] (anything with size() and data()).
  template <class Texts>
  void build(const Texts& texts, std::size_t count);
  static void writeNumber(char* at, std::size_t value) {
    const auto number = static_cast<std::uint32_t>(value);
    std::memcpy(at, &number, sizeof number);
  }

  std::unique_ptr<char[]> block_;
};

std::ostream& operator<<(std::ostream& out, const TextList& list);

// Block layout: the count, then the end offset of every text (from the start of the characters),
// then the characters; all offsets as 32-bit numbers, stored unaligned.
template <class Texts>
void TextList::build(const Texts& texts, std::size_t count) {
  if (count == 0) {
    block_.reset();
    return;
  }
  constexpr std::size_t kNumber = sizeof(std::uint32_t);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < count; ++i) characters += texts[i].size();
  const std::size_t header = kNumber * (count + 1);
  std::unique_ptr<char[]> block(new char[header + characters]);
  writeNumber(block.get(), count);
  char* out = block.get() + header;
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!texts[i].empty()) std::memcpy(out + end, texts[i].data(), texts[i].size());
    end += texts[i].size();
    writeNumber(block.get() + kNumber * (i + 1), end);
  }
  block_ = std::move(block);
}

}  // namespace quorvane
