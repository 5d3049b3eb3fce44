// Tests of the 255-character text type: the cut at 255 on assignment and concatenation, Insert
// and Delete at both ends and out of range, and UpCase over all 256 codes.
#include "platform/pstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// N characters counting up from First, so a cut in the wrong place shows as wrong characters.
std::string Letters(int n, char first = 'a') {
  std::string text;
  for (int i = 0; i < n; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

TEST(PStringLength, AssignmentKeepsTheFirst255Characters) {
  for (const int n : {0, 1, 254, 255, 256, 300, 1000}) {
    SCOPED_TRACE(n);
    const std::string text = Letters(n);
    const std::string kept = text.substr(0, 255);
    EXPECT_EQ(PString(std::string_view(text)).Str(), kept);
    EXPECT_EQ(PString(text.c_str()).Str(), kept);
    EXPECT_EQ(Length(PString(text.c_str())), static_cast<int>(kept.size()));
  }
}

TEST(PStringLength, BytesAreKeptAsTheyAreNulAndHighCodesIncluded) {
  const std::string text("a\0\xFF\x80z", 5);
  const PString s{std::string_view(text)};
  EXPECT_EQ(s.Length(), 5);
  EXPECT_EQ(s.Str(), text);
  EXPECT_EQ(s.At(3), 0xFF);
}

TEST(PStringLength, ConcatenationKeepsTheFirst255Characters) {
  struct Case {
    int head, tail;
  } const kCases[] = {{0, 0}, {100, 155}, {100, 156}, {200, 100}, {255, 1}, {0, 255}, {1, 255}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.head << " + " << c.tail);
    const std::string head = Letters(c.head, 'a'), tail = Letters(c.tail, 'A');
    const std::string kept = (head + tail).substr(0, 255);
    EXPECT_EQ((PString(std::string_view(head)) + PString(std::string_view(tail))).Str(), kept);
    PString appended{std::string_view(head)};
    appended += PString(std::string_view(tail));
    EXPECT_EQ(appended.Str(), kept);
  }
}

TEST(PStringLength, SelfAppendDoublesUpTo255) {
  PString s{std::string_view(Letters(200))};
  s += s;
  EXPECT_EQ(s.Str(), (Letters(200) + Letters(200)).substr(0, 255));
}

TEST(PStringEdit, InsertAtEveryKindOfPlace) {
  struct Case {
    const char *target, *source;
    int index;
    const char* result;
  } const kCases[] = {
      {"bcd", "a", 1, "abcd"},    // before the first character
      {"abd", "c", 3, "abcd"},    // in the middle
      {"abc", "d", 4, "abcd"},    // just past the end
      {"abc", "d", 100, "abcd"},  // far past the end: appended
      {"abc", "xy", 0, "xyabc"},  // before the start: at the front
      {"", "abc", 1, "abc"},      // into nothing
      {"abc", "", 2, "abc"},      // nothing inserted
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.target << " <- " << c.source << " at " << c.index);
    PString target(c.target);
    Insert(PString(c.source), target, c.index);
    EXPECT_EQ(target.Str(), c.result);
  }
}

TEST(PStringEdit, InsertIntoALongTextKeepsTheFirst255Characters) {
  const std::string text = Letters(250, 'a');
  for (const int index : {1, 100, 251}) {
    SCOPED_TRACE(index);
    PString target{std::string_view(text)};
    Insert(PString("0123456789"), target, index);
    std::string expected = text;
    expected.insert(index - 1, "0123456789");
    EXPECT_EQ(target.Str(), expected.substr(0, 255));
  }
}

TEST(PStringEdit, DeleteAtEveryKindOfPlace) {
  struct Case {
    int index, count;
    const char* result;
  } const kCases[] = {
      {1, 1, "bcdef"},     // the first character
      {6, 1, "abcde"},     // the last character
      {3, 2, "abef"},      // the middle
      {4, 100, "abc"},     // a count past the end stops at the end
      {1, 6, ""},          // everything
      {7, 1, "abcdef"},    // just past the end: nothing
      {300, 1, "abcdef"},  // far past the end: nothing
      {0, 2, "abcdef"},    // before the start: nothing
      {-5, 10, "abcdef"},  // negative index: nothing
      {2, 0, "abcdef"},    // no count
      {2, -3, "abcdef"},   // negative count
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "Delete(" << c.index << ", " << c.count << ")");
    PString target("abcdef");
    Delete(target, c.index, c.count);
    EXPECT_EQ(target.Str(), c.result);
  }
}

TEST(PStringCase, UpCaseChangesOnlyTheLettersAToZ) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const int expected = (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code;
    EXPECT_EQ(UpCase(static_cast<unsigned char>(code)), expected);
  }
}

}  // namespace
