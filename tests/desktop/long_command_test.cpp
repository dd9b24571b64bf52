/*
 * Checks that LongCommandReport stays silent toward the desktop until a command has run for some
 * time. After that it limits how often progress and counts are sent and clears once at the end.
 * When no desktop is connected, it never reads the clock. Each case drives a fresh report through
 * timed steps, setting the clock before every call.
 */
#include "desktop/long_command.h"
#include "desktop_doubles.h"
#include "support/printers.h"

#include <gtest/gtest.h>
#include <vector>

namespace brassmoor {
namespace {

struct Step {
    qint64 atMs;
    char what; // 'p'rogress, 'c'ount, 'r'estart, 'f'inish
    double value = 0;
};

// The cases show the following. At 1999 ms nothing is sent, and at 2000 ms updates begin. Progress
// 0.2 at 2100 ms and 0.9 at 2400 ms are dropped, while 1.5 appears clamped as 1.00. A repeated
// count value is sent once. A restart at 5000 ms makes 6000 ms still too early.
TEST(LongCommandReport, TellsTheDesktopOnlyAfterTheThresholdThrottledAndClearsOnce) {
    struct Case {
        const char* name;
        std::vector<Step> steps; // the report starts at 0 ms and ends after the last step
        QStringList expected;
    };
    const Case cases[] = {
        {"short", {{1999, 'p', 0.5}, {1999, 'c', 4}}, {}},
        {"throttled progress",
         {{2000, 'p', 0.1}, {2100, 'p', 0.2}, {2250, 'p', 1.5}, {2400, 'p', 0.9}},
         {"progress 0.10", "progress 1.00", "clear"}},
        {"count, each value once",
         {{500, 'c', 1}, {2500, 'c', 7}, {3000, 'c', 7}, {3100, 'c', 8}, {3500, 'c', 8}},
         {"count 7", "count 8", "clear"}},
        {"a dialog's time is the user's",
         {{5000, 'r'}, {6000, 'c', 3}, {7000, 'c', 4}, {7100, 'r'}, {7350, 'c', 5}},
         {"count 4", "count 5", "clear"}},
        {"nothing after finish",
         {{2000, 'c', 1}, {2000, 'f'}, {3000, 'c', 2}},
         {"count 1", "clear"}},
    };
    for (const Case& c : cases) {
        test::RecordingDesktop desktop;
        test::SteppingClock clock;
        {
            // The report is destroyed inside this scope, before the comparison, so anything it
            // sends on destruction is already in events.
            LongCommandReport report(desktop, clock);
            for (const Step& step : c.steps) {
                // perReading stays 0, so every read returns exactly the step's atMs.
                clock.now = step.atMs;
                switch (step.what) {
                case 'p':
                    report.progress(step.value);
                    break;
                case 'c':
                    report.count(qint64(step.value));
                    break;
                case 'r':
                    report.restart();
                    break;
                case 'f':
                    report.finish();
                    break;
                }
            }
        }
        EXPECT_EQ(desktop.events, c.expected) << c.name;
    }
}

TEST(LongCommandReport, WithoutADesktopNeverReadsTheClock) {
    test::RecordingDesktop desktop;
    desktop.isConnected = false;
    test::SteppingClock clock;
    // Any read would move the clock 5000 ms past the threshold. A read would therefore show both
    // in readings and as desktop events.
    clock.perReading = 5000;
    {
        LongCommandReport report(desktop, clock);
        report.progress(0.5);
        report.restart();
        report.count(3);
    }
    EXPECT_TRUE(desktop.events.isEmpty());
    EXPECT_EQ(clock.readings, 0);
}

} // namespace
} // namespace brassmoor
