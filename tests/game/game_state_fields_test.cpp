// The field tables that the traces are written from: every byte of GameState
// and of each record belongs to a listed field, each listed once, in
// declaration order.
#include "game/game_state_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

struct Span {
  size_t offset;
  size_t size;
  std::string name;
};

template <typename Whole, typename Part>
Span SpanOf(const Whole& whole, const Part& part, const std::string& name) {
  const auto offset = reinterpret_cast<const char*>(&part) - reinterpret_cast<const char*>(&whole);
  return Span{static_cast<size_t>(offset), sizeof(Part), name};
}

// Empty when the spans, taken in order, tile 0..size without gap or overlap;
// otherwise where they do not. Padding counts as a gap: a record that needs
// some gets its fields reordered, so that an unlisted field always shows.
std::string TilingFault(const std::vector<Span>& spans, size_t size) {
  size_t end = 0;
  std::string previous = "the start";
  for (const Span& span : spans) {
    if (span.offset != end) {
      return std::to_string(span.offset - end) + " bytes unaccounted for between " + previous +
             " and " + span.name;
    }
    end = span.offset + span.size;
    previous = span.name;
  }
  if (end != size) return std::to_string(size - end) + " bytes unaccounted for after " + previous;
  return "";
}

TEST(GameStateFields, ListedInDeclarationOrderAndCoverTheWholeRecord) {
  const GameState state{};
  std::vector<Span> scalars;
  for (const ScalarField& field : kScalarFields) {
    // Exactly one of the two members is set.
    ASSERT_NE(field.integer == nullptr, field.real == nullptr) << field.name;
    scalars.push_back(field.integer ? SpanOf(state, state.*field.integer, field.name)
                                    : SpanOf(state, state.*field.real, field.name));
  }
  std::vector<Span> all = scalars;
  for (auto member : kStarArrays) all.push_back(SpanOf(state, state.*member, "a star array"));
  VisitLists(state, [&](const char* name, const auto& list, const auto&) {
    all.push_back(SpanOf(state, list, name));
  });

  // The traces follow the table; it keeps the order of the declarations.
  EXPECT_TRUE(std::is_sorted(scalars.begin(), scalars.end(),
                             [](const Span& a, const Span& b) { return a.offset < b.offset; }));
  std::sort(all.begin(), all.end(),
            [](const Span& a, const Span& b) { return a.offset < b.offset; });
  EXPECT_EQ(TilingFault(all, sizeof(GameState)), "");
}

TEST(GameStateFields, RecordTablesListEachFieldOnceInDeclarationOrder) {
  GameState state{};
  VisitLists(state, [](const char* name, auto& list, const auto& fields) {
    SCOPED_TRACE(name);
    const auto& record = list.emplace_back();
    std::vector<Span> spans;
    for (const auto& field : fields)
      spans.push_back(SpanOf(record, record.*field.member, field.name));
    EXPECT_EQ(TilingFault(spans, sizeof(record)), "");
  });
}

}  // namespace
