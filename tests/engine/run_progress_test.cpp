#include "engine/run_progress.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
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

constexpr qint64 kStartMs = 5'000'000;
constexpr qint64 kChunkBytes = qint64(8) << 20;
constexpr double kNever = std::numeric_limits<double>::infinity();

// A run on a simulated clock: entries one after another, each costing a time
// per file and then a time per byte, chunk by chunk, every step ± noise; from
// changeAfterMs on both costs are multiplied by changeFactor.
struct Plan {
    std::vector<qint64> sizes;
    double msPerFile = 0, msPerByte = 0, noise = 0;
    double changeAfterMs = kNever, changeFactor = 1;
    double totalKnownAfterMs = 0; // the bytes' total is given from then on
    double mixedAfterMs = 0;      // when the first small file after large ones is due
};

struct Shown {
    double ms;
    QString text;
    std::optional<double> left;
};

struct Played {
    std::vector<Shown> shown;
    double changeMs = kNever, endMs = 0;
};

// The text is made of the amounts it was given and the time left it tells.
void expectComposed(const QString& text, const RunAmounts& a, std::optional<double> left) {
    QStringList expected = {
        QStringLiteral("%1 %").arg(qRound(100.0 * double(a.entriesDone) / double(a.entriesTotal))),
        a.bytesTotal ? FormatAmountOf(a.bytesDone, *a.bytesTotal) : FormatAmount(a.bytesDone)};
    const QStringList parts = text.split(QStringLiteral(u" \u00B7 "));
    if (parts.size() > 2 && parts[2].endsWith("/s"))
        expected << parts[2]; // the speed, checked where it is known
    if (left)
        expected << FormatTimeLeft(std::llround(*left));
    EXPECT_EQ(text.toStdString(), expected.join(QStringLiteral(u" \u00B7 ")).toStdString());
}

// Plays the run, checking every text it is given.
Played play(const Plan& plan, std::mt19937& random) {
    std::uniform_real_distribution<double> noise(1 - plan.noise, 1 + plan.noise);
    RunProgressText progress(kStartMs);
    RunAmounts amounts;
    amounts.entriesTotal = qint64(plan.sizes.size());
    const qint64 bytesTotal = std::accumulate(plan.sizes.begin(), plan.sizes.end(), qint64(0));
    Played played;
    double now = kStartMs;
    const auto step = [&](double ms) {
        if (now - kStartMs >= plan.changeAfterMs && played.changeMs > now)
            played.changeMs = now;
        now += ms * noise(random) * (now >= played.changeMs ? plan.changeFactor : 1.0);
    };
    const auto report = [&] {
        if (now - kStartMs >= plan.totalKnownAfterMs)
            amounts.bytesTotal = bytesTotal;
        if (const std::optional<QString> text = progress.update(qint64(now), amounts)) {
            expectComposed(*text, amounts, progress.secondsLeft());
            played.shown.push_back({double(qint64(now)), *text, progress.secondsLeft()});
        }
    };
    for (const qint64 size : plan.sizes) {
        step(plan.msPerFile);
        for (qint64 left = size; left > 0; left -= kChunkBytes) {
            step(double(std::min(left, kChunkBytes)) * plan.msPerByte);
            amounts.bytesDone += std::min(left, kChunkBytes);
            report();
        }
        ++amounts.entriesDone;
        report();
    }
    played.endMs = now;
    return played;
}

// Runs of 90 s to 5 min: of all sizes, of small files, of large ones, of empty
// ones, or of blocks of large and small ones by turns (where neither the bytes
// nor the count alone tell the time left), at 0.5 to 50 ms a file and 20 to
// 800 MB/s, every step ± up to 30 %; half of them learn the bytes' total only
// after up to 10 s, and half of those not in blocks get 2.5 times slower or
// faster somewhere between 15 % and 30 % of the way.
Plan generated(std::mt19937& random) {
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto logUniform = [&](double low, double high) {
        return std::exp(uniform(std::log(low), std::log(high)));
    };
    Plan plan;
    plan.msPerFile = logUniform(0.5, 50);
    plan.msPerByte = 1000 / logUniform(20e6, 800e6);
    plan.noise = uniform(0, 0.3);
    const int kind = int(random() % 5);
    const double runMs = uniform(90'000, 300'000);
    const double blockMs = uniform(10'000, 30'000);
    for (double ms = 0; ms < runMs;) {
        const bool small = kind == 3 ? int(ms / blockMs) % 2 == 1 : kind == 1;
        if (kind == 0)
            plan.sizes.push_back(random() % 8 == 0 ? 0 : qint64(logUniform(1, 4e9)));
        else if (kind == 4)
            plan.sizes.push_back(0);
        else if (small)
            plan.sizes.push_back(qint64(uniform(0, 256e3)));
        else
            plan.sizes.push_back(qint64(logUniform(64e6, kind == 3 ? 512e6 : 2e9)));
        if (kind == 3 && small && plan.mixedAfterMs == 0)
            plan.mixedAfterMs = ms;
        ms += plan.msPerFile + double(plan.sizes.back()) * plan.msPerByte;
    }
    if (random() % 2)
        plan.totalKnownAfterMs = uniform(0, 10'000);
    // In blocks, a change could not be told from a change of the files until a
    // block of the other kind has passed.
    if (kind != 3 && random() % 2) {
        plan.changeAfterMs = runMs * uniform(0.15, 0.3);
        plan.changeFactor = random() % 2 ? 2.5 : 0.4;
    }
    return plan;
}

// Over generated runs: no text in the first 2 s nor two within a second, and
// no time left before the bytes' total is known. Once a fifth of the run is
// gone (in blocks, once both kinds have been seen) the time left is within
// 15 % + 3 s of the truth; from one text to the next it strays from counting
// down with the clock by no more than 10 % + 1 s, and in a steady run it never
// goes up by more than a second (so the text does not go back and forth, as
// "about 7 min", "about 8 min", "about 7 min"). After a lasting change of rate
// the first two hold again 20 s later (the runs that report most seldom take
// that long); before the change the truth holds the change, which no estimate
// can know, so those texts are left out.
TEST(RunProgressText, GeneratedRunsReadSteadyAndClose) {
    constexpr double kFollowMs = 20'000;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        std::mt19937 random(seed);
        const Plan plan = generated(random);
        const Played played = play(plan, random);
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << ", " << plan.sizes.size() << " entries");
        ASSERT_FALSE(played.shown.empty());
        EXPECT_GE(played.shown.front().ms - kStartMs, RunProgressText::kFirstTextMs);
        const double warmMs = kStartMs + std::max(0.2 * (played.endMs - kStartMs),
                                                  1.2 * plan.mixedAfterMs + kFollowMs);
        int checked = 0;
        bool previousChecked = false;
        for (size_t i = 0; i < played.shown.size(); ++i) {
            const auto& [ms, text, left] = played.shown[i];
            const Shown* previous = i > 0 ? &played.shown[i - 1] : nullptr;
            if (previous) {
                EXPECT_GE(ms - previous->ms, RunProgressText::kTextIntervalMs);
            }
            const double at = (ms - kStartMs) / 1000;
            if (ms - kStartMs < plan.totalKnownAfterMs) {
                EXPECT_FALSE(left) << "before the total, at " << at << " s";
            }
            const bool checks =
                ms >= warmMs &&
                (ms < played.changeMs ? plan.changeFactor == 1 : ms >= played.changeMs + kFollowMs);
            if (checks) {
                ++checked;
                ASSERT_TRUE(left) << "at " << at << " s";
                const double truth = (played.endMs - ms) / 1000;
                EXPECT_NEAR(*left, truth, 0.15 * truth + 3) << "at " << at << " s";
                if (previousChecked) {
                    EXPECT_NEAR(*left, *previous->left - (ms - previous->ms) / 1000,
                                0.1 * *previous->left + 1)
                        << "at " << at << " s";
                    if (plan.changeFactor == 1) {
                        EXPECT_LE(*left, *previous->left + 1) << "up at " << at << " s";
                    }
                }
            }
            previousChecked = checks;
        }
        EXPECT_GE(checked, 5);
    }
}

// When the rate halves, the speed shows it within 15 s and the time left
// follows within 10 s.
TEST(RunProgressText, SpeedAndTimeLeftFollowAHalvedRate) {
    Plan plan;
    plan.sizes.assign(100,
                      40'000'000); // 4 GB at 48 MB/s, then 24 MB/s from 40 s on
    plan.msPerByte = 1000 / 48e6;
    plan.changeAfterMs = 40'000;
    plan.changeFactor = 2;
    std::mt19937 random(1);
    const Played played = play(plan, random);
    for (const auto& [ms, text, left] : played.shown) {
        const double at = ms - kStartMs;
        const char* speed = at < 10'000    ? ""
                            : at < 40'000  ? " 48 MB/s "
                            : at >= 55'000 ? " 24 MB/s "
                                           : "";
        EXPECT_TRUE(text.contains(QString::fromUtf8(speed))) << text.toStdString();
        const double truth = (played.endMs - ms) / 1000;
        if (at >= 50'000) {
            EXPECT_NEAR(left.value_or(-1), truth, 0.1 * truth + 1) << text.toStdString();
        }
    }
}

} // namespace
} // namespace brassmoor
