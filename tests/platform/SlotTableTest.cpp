// Slot tables: handles that go stale on release, and slots made ahead that are handed out as a growing
// table would hand them out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/SlotTable.h"

namespace peck {
namespace {

// Takes `n` slots, gives back those at the positions `release` (in that order), then takes `n` more.
std::vector<std::uint32_t> Handouts(SlotTable<int>& table, int n, const std::vector<int>& release) {
  std::vector<std::uint32_t> got;
  for (int i = 0; i < n; ++i) got.push_back(table.Acquire());
  for (int r : release) table.Release(got[static_cast<std::size_t>(r)]);
  for (int i = 0; i < n; ++i) got.push_back(table.Acquire());
  return got;
}

TEST(SlotTable, SlotsMadeAheadAreHandedOutInTheOrderOfAGrowingTable) {
  for (const std::vector<int>& release : {std::vector<int>{}, {1}, {2, 0}, {0, 1, 2}}) {
    SlotTable<int> growing;
    SlotTable<int> ahead;
    const std::vector<std::uint32_t> expected = Handouts(growing, 3, release);
    // Two made before anything is taken, two more after some slots were given back.
    ahead.AddFree();
    ahead.AddFree();
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 3; ++i) got.push_back(ahead.Acquire());
    for (int r : release) ahead.Release(got[static_cast<std::size_t>(r)]);
    ahead.AddFree();
    ahead.AddFree();
    for (int i = 0; i < 3; ++i) got.push_back(ahead.Acquire());
    EXPECT_EQ(got, expected) << release.size() << " given back";
  }
}

TEST(SlotTable, AValueMadeAheadIsWhatTheSlotHoldsWhenTaken) {
  SlotTable<int> table;
  table[table.AddFree()] = 7;
  const std::uint32_t slot = table.Acquire();
  EXPECT_EQ(table[slot], 7);
  const SlotTable<int>::Handle h = table.HandleOf(slot);
  EXPECT_TRUE(table.Contains(h));
  table.Release(slot);
  EXPECT_FALSE(table.Contains(h));
  EXPECT_EQ(table.LiveCount(), 0u);
}

}  // namespace
}  // namespace peck
