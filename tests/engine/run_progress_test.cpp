#include "engine/run_progress.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace brassmoor {
namespace {

TEST(RunProgressFormat, AmountsSpeedsAndTimesReadRounded) {
    const std::pair<qint64, const char*> amounts[] = {
        {0, "0 B"},          {999, "999 B"},     {1000, "1.0 kB"},       {1049, "1.0 kB"},
        {1050, "1.1 kB"},    {9950, "10 kB"},    {999499, "999 kB"},     {999500, "1.0 MB"},
        {9949999, "9.9 MB"}, {9950000, "10 MB"}, {3400000000, "3.4 GB"}, {-5, "0 B"}};
    for (const auto& [bytes, text] : amounts)
        EXPECT_EQ(FormatAmount(bytes).toStdString(), text);
    const std::pair<qint64, const char*> timesLeft[] = {
        {-3, "about 5 s left"},          {7, "about 5 s left"},
        {8, "about 10 s left"},          {57, "about 55 s left"},
        {58, "about 1 min left"},        {89, "about 1 min left"},
        {90, "about 2 min left"},        {3569, "about 59 min left"},
        {3570, "about 1 h left"},        {4499, "about 1 h 10 min left"},
        {4500, "about 1 h 20 min left"}, {86'400, "about 24 h left"}};
    for (const auto& [seconds, text] : timesLeft)
        EXPECT_EQ(FormatTimeLeft(seconds).toStdString(), text);
    EXPECT_EQ(FormatAmount(1'234'567'890'123).toStdString(), "1.2 TB");
    EXPECT_EQ(FormatAmount(std::numeric_limits<qint64>::max()).toStdString(), "9.2 EB");
    // In the unit of the total, both of them.
    EXPECT_EQ(FormatAmountOf(1'200'000'000, 3'400'000'000).toStdString(), "1.2 of 3.4 GB");
    EXPECT_EQ(FormatAmountOf(40'000'000, 3'400'000'000).toStdString(), "0.0 of 3.4 GB");
    EXPECT_EQ(FormatAmountOf(9'960'000'000, 12'000'000'000).toStdString(), "10 of 12 GB");
    EXPECT_EQ(FormatAmountOf(0, 0).toStdString(), "0 of 0 B");
    EXPECT_EQ(FormatSpeed(48e6).toStdString(), "48 MB/s");
    EXPECT_EQ(FormatSpeed(std::nan("")).toStdString(), "0 B/s");
}

} // namespace
} // namespace brassmoor
