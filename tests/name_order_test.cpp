/*
 * Checks the name ordering at three levels: pairs of names, whole sorted lists, and the capped
 * listings that depend on the order. The pairs fix the rules one at a time through compareNames
 * and nameLess, and the sorts then show that sortNames applies them whatever order the names
 * arrive in. The listing tests use sortNames as their yardstick, so a fault in the order can show
 * up there as well. Only the last test touches the disk, through a directory of its own.
 */
#include "core/compare_state.h"
#include "core/files/file_services.h"
#include "core/files/name_order.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace twinlook {
namespace {

using testing::TestDir;

struct OrderCase {
    // Also becomes the suffix of the generated test's name, so it must be unique and made of
    // letters and digits.
    const char* name;
    std::string before;
    std::string after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrderCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class NameOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Each pair in order, and never the other way round: the order is strict.
TEST_P(NameOrderTest, ComesBefore) {
    const OrderCase& c = GetParam();
    EXPECT_LT(compareNames(c.before, c.after), 0);
    EXPECT_GT(compareNames(c.after, c.before), 0);
    // Zero is expected only for identical bytes here: names that differ just in case or leading
    // zeros still get an order.
    EXPECT_EQ(compareNames(c.before, c.before), 0);
    EXPECT_TRUE(nameLess(c.before, c.after));
    EXPECT_FALSE(nameLess(c.after, c.before));
}

// The pairs are picked so that a near miss fails. Adding 32 to '@' would give 0x60, past '_' at
// 0x5F, and '[' would become 0x7B, past 'a'. The long digit runs exceed 64 bits, so they can't be
// compared by converting them to an integer. "f007" and "f7" tie by value, and then '0' sorts
// below '7'. Putting "z" before a name starting with 0xC3 needs bytes compared as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Names, NameOrderTest,
    ::testing::Values(OrderCase{"CaseIsIgnored", "a.dat", "B.dat"},
                      OrderCase{"CaseIsIgnoredTheOtherWay", "A.dat", "b.dat"},
                      OrderCase{"ACaseTieGoesByBytes", "B.dat", "b.dat"},
                      // Both ends of the capitals are folded, and nothing past them.
                      OrderCase{"TheFirstCapitalIsFolded", "aa", "Ab"},
                      OrderCase{"TheLastCapitalIsFolded", "zeta", "Zulu"},
                      OrderCase{"JustBeforeTheCapitalsIsNotFolded", "@x", "_x"},
                      OrderCase{"JustAfterTheCapitalsIsNotFolded", "[x", "ax"},
                      OrderCase{"DigitsByValue", "f2.dat", "f10.dat"},
                      OrderCase{"LongRunsByValue", "f99999999999999999999.dat",
                                "f100000000000000000000.dat"},
                      OrderCase{"LeadingZerosDoNotCount", "f9.dat", "f010.dat"},
                      OrderCase{"ALeadingZeroTieGoesByBytes", "f007.dat", "f7.dat"},
                      OrderCase{"APrefixComesFirst", "F1", "f1x"},
                      OrderCase{"ADotBeforeALetter", "F1.dat", "f1x.dat"},
                      OrderCase{"ADigitRunBeforeALetter", "f1.dat", "fa.dat"},
                      OrderCase{"TheRestAfterEqualNumbers", "run2a", "run02b"},
                      OrderCase{"SeveralRuns", "v1.2.10", "v1.10.2"},
                      OrderCase{"DotsAndDashes", "a-b", "a.b"},
                      OrderCase{"TheEmptyNameFirst", "", "a"},
                      OrderCase{"AsciiBeforeUtf8", "z.dat", "\xc3\xa9t\xc3\xa9.dat"},
                      OrderCase{"Utf8ByItsBytes", "\xc3\xa9.dat", "\xe6\x97\xa5.dat"},
                      OrderCase{"InvalidBytesByValue", "a\x80.dat", "a\xff.dat"},
                      OrderCase{"NonAsciiIsNotFolded", "\xc3\x89", "\xc3\xa9"}),
    [](const ::testing::TestParamInfo<OrderCase>& row) { return std::string(row.param.name); });

TEST(NameOrder, SortsAsAFileManager) {
    std::vector<std::string> names = {"f10", "B", "a", "f2", "F1", "z-last", "f1x", "b", "f01"};
    sortNames(names);
    // F1 and f01 tie once case and leading zeros are ignored, so the bytes decide: 'F' (0x46)
    // comes before 'f' (0x66).
    EXPECT_EQ(names,
              (std::vector<std::string>{"a", "B", "b", "F1", "f01", "f1x", "f2", "f10", "z-last"}));
    std::vector<std::string> words = {"Zulu", "zeta", "alpha"};
    sortNames(words);
    EXPECT_EQ(words, (std::vector<std::string>{"alpha", "zeta", "Zulu"}));
}

// A total order: any shuffle of the same names sorts to the same list.
TEST(NameOrder, IsTheSameForEveryShuffle) {
    // Full of near ties, such as x0 and x00 or X01 and x001; if two of them compared equal, their
    // order could depend on the shuffle.
    std::vector<std::string> names = {"x",    "X",   "x0",  "x00", "x1",   "X01",
                                      "x001", "x1a", "x1A", "x.1", "x-1",  "",
                                      "0",    "00",  "9",   "10",  "\xff", "\xc3\xa9"};
    std::vector<std::string> first = names;
    sortNames(first);
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(29);
    for (int round = 0; round < 50; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        std::vector<std::string> again = names;
        sortNames(again);
        ASSERT_EQ(again, first);
    }
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), nameLess));
}

// A listing by name keeps the first names of any order, in memory of its
// limit, and counts the others; one as listed keeps the first it was given.
TEST(Listing, ByNameKeepsTheFirstByNameOfAnyOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string name = "n";
        name += std::to_string(i);
        names.push_back(name);
    }
    std::vector<std::string> sorted = names;
    sortNames(sorted);
    std::mt19937 random(7);
    // The limits cover keeping nothing, one name, a part, an exact fit and room to spare. At 40,
    // 40 names are kept and 260 counted; at 500, all 300 are kept and none counted.
    for (const std::size_t limit :
         {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{300}, std::size_t{500}}) {
        std::shuffle(names.begin(), names.end(), random);
        Listing byName;
        byName.order = ListOrder::ByName;
        Listing asListed;
        for (const std::string& name : names) {
            byName.add(name, limit);
            asListed.add(name, limit);
        }
        const std::size_t kept = std::min(limit, names.size());
        const auto end = static_cast<std::ptrdiff_t>(kept);
        // Sorted before comparing, so the check is on which names were kept, not on how the
        // listing arranges them; asListed below is compared unsorted because its order matters.
        sortNames(byName.names);
        EXPECT_EQ(byName.names, std::vector<std::string>(sorted.begin(), sorted.begin() + end))
            << "limit " << limit;
        EXPECT_EQ(byName.leftOut, names.size() - kept);
        EXPECT_EQ(asListed.names, std::vector<std::string>(names.begin(), names.begin() + end));
        EXPECT_EQ(asListed.leftOut, names.size() - kept);
    }
}

// The listing keeps the first 500 by name, whatever order the files were
// made (and so listed) in, and names the first one left out.
TEST(InitCompareState, TheCapKeepsTheFirstByName) {
    TestDir dir;
    std::vector<int> numbers(600);
    for (int i = 0; i < 600; ++i) {
        numbers[static_cast<std::size_t>(i)] = i;
    }
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(500));
    for (const int i : numbers) {
        dir.createFile(std::string("f").append(std::to_string(i)).append(".dat"), "");
    }
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(state.fileCount(), 500);
    EXPECT_EQ(state.fileNames.front(), "f0.dat");
    // Tells number order from byte order, in which f107.dat would stand at this index.
    EXPECT_EQ(state.fileNames[10], "f10.dat");
    EXPECT_EQ(state.fileNames.back(), "f499.dat");
    EXPECT_TRUE(std::is_sorted(state.fileNames.begin(), state.fileNames.end(), nameLess));
    EXPECT_EQ(state.listingLeftOut, 100u);
    EXPECT_EQ(state.listingFirstLeftOut, "f500.dat");
}

} // namespace
} // namespace twinlook
