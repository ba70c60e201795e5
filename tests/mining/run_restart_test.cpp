// A host on the test's thread starts runs on a worker thread, stops them at
// varying moments and starts the next one at once, as the window does with
// its Start and Stop buttons. Every call of the run is forwarded to the host
// thread through a queue (results change hands there), and the host thread
// keeps reading what arrives while the run goes on. Built with the thread
// sanitizer this shows races between the two; with the address sanitizer,
// use after free and leaks on the stop paths.

#include "mining/mining_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "fuzzy/rule_base.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the run said, as the host thread receives it.
struct Clear {};
struct Line {
    std::string text;
};
struct Status {
    std::string text;
};
struct Free {};
struct Place {
    std::unique_ptr<CRuleBase> associations;
};
struct Comment {
    std::string text;
};
struct Progress {
    int percent;
};
using Call = std::variant<Clear, Line, Status, Free, Place, Comment, Progress>;

// Lives on the host thread; the run reaches it only through the methods it
// overrides, which queue the call or read shared flags.
class ThreadedHost : public MiningHost {
public:
    // Host thread: before a start.
    void Prepare(const MiningParams& params)
    {
        std::lock_guard lock(mutex_);
        params_ = params;
        stop_.store(false);
        stopSeen_ = false;
        callsAfterStopSeen_ = 0;
    }
    // Host thread: the Stop button.
    void RequestStop() { stop_.store(true); }

    // Host thread: applies what has arrived, in order. Returns how many calls.
    int Drain()
    {
        std::deque<Call> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(queue_);
        }
        for (Call& call : calls)
            Apply(call);
        return static_cast<int>(calls.size());
    }

    // Host thread, after the worker has ended.
    int CallsAfterStopSeen()
    {
        std::lock_guard lock(mutex_);
        return callsAfterStopSeen_;
    }
    bool StopSeen()
    {
        std::lock_guard lock(mutex_);
        return stopSeen_;
    }

    // Held by the host thread only.
    std::vector<std::string> lines;
    std::string status;
    std::unique_ptr<CRuleBase> associations;
    int placed = 0;

    // Worker thread.
    MiningParams GetParams() override
    {
        std::lock_guard lock(mutex_);
        return params_;
    }
    void ClearOutput() override { Queue(Clear{}); }
    void AddOutputLine(const std::string& text) override { Queue(Line{text}); }
    void SetStatusText(const std::string& text) override { Queue(Status{text}); }
    void FreeAssociations() override { Queue(Free{}); }
    void PlaceAssociations(std::unique_ptr<CRuleBase> a) override { Queue(Place{std::move(a)}); }
    void SetAssociationsComment(const std::string& text) override { Queue(Comment{text}); }
    void ReportProgress(int percent) override { Queue(Progress{percent}); }
    bool StopRequested() override
    {
        const bool stop = stop_.load();
        if (stop) {
            std::lock_guard lock(mutex_);
            stopSeen_ = true;
        }
        return stop;
    }

private:
    void Queue(Call call)
    {
        std::lock_guard lock(mutex_);
        if (stopSeen_)
            ++callsAfterStopSeen_;
        queue_.push_back(std::move(call));
    }

    void Apply(Call& call)
    {
        if (std::holds_alternative<Clear>(call)) {
            lines.clear();
        } else if (auto* line = std::get_if<Line>(&call)) {
            lines.push_back(std::move(line->text));
        } else if (auto* text = std::get_if<Status>(&call)) {
            status = std::move(text->text);
        } else if (std::holds_alternative<Free>(call)) {
            associations.reset();
        } else if (auto* place = std::get_if<Place>(&call)) {
            ++placed;
            associations = std::move(place->associations);
        } else if (auto* comment = std::get_if<Comment>(&call)) {
            if (associations)
                associations->comment = comment->text;
        }
    }

    std::mutex mutex_;
    MiningParams params_;
    std::atomic<bool> stop_{false};
    bool stopSeen_ = false;
    int callsAfterStopSeen_ = 0;
    std::deque<Call> queue_;
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A worker thread that runs once and says when it has ended.
class Worker {
public:
    explicit Worker(ThreadedHost& host)
        : thread_([this, &host] {
              const bool completed = RunMining(host);
              std::lock_guard lock(mutex_);
              completed_ = completed;
              done_ = true;
              ended_.notify_all();
          })
    {
    }
    ~Worker()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // Waits up to `wait` for the end; true once ended.
    bool WaitFor(Clock::duration wait)
    {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, wait, [this] { return done_; });
    }
    bool Join()
    {
        thread_.join();
        std::lock_guard lock(mutex_);
        return completed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool completed_ = false;
    std::thread thread_;
};

// Numbers from a fixed linear congruential sequence: the same file each time.
class Numbers {
public:
    double Next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t state_ = 12345;
};

class RunRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("run_restart_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteData(dir_ / "grid.dat", 6000);
        std::ofstream(dir_ / "grid.var") << "a: 1: [0.000, 100.000]\n"
                                            "b: 1: [0.000, 100.000]\n"
                                            "c: 1: [0.000, 100.000]\n"
                                            "d: 0: [0.000, 100.000]\n"
                                            "e: 2: [0.000, 100.000]\n"
                                            "f: 2: [0.000, 100.000]\n";
        std::ofstream(dir_ / "grid-ft.var") << "a: 5: [0.000, 100.000]\n"
                                               "b: 5: [0.000, 100.000]\n"
                                               "c: 4: [0.000, 100.000]\n"
                                               "d: 0: [0.000, 100.000]\n"
                                               "e: -1: [0.000, 100.000]\n"
                                               "f: 0: [0.000, 100.000]\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Six columns; the last two follow the first two, so that associations
    // exist and a whole run has work to do.
    static void WriteData(const fs::path& path, int records)
    {
        Numbers numbers;
        std::ofstream out(path);
        out << "a b c d e f\n";
        char line[160];
        for (int i = 0; i < records; ++i) {
            // Few distinct antecedent values, so that each description
            // recurs; the succedents follow them exactly.
            const double a = 10 * static_cast<int>(11 * numbers.Next());
            const double b = 10 * static_cast<int>(11 * numbers.Next());
            const double c = 25 * static_cast<int>(5 * numbers.Next());
            const double d = 100 * numbers.Next();
            const double e = a;
            const double f = 100 - b;
            std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f %.2f %.2f\n", a, b, c, d, e, f);
            out << line;
        }
    }

    MiningParams Params(MiningMethod method) const
    {
        MiningParams p;
        p.dataPath = (dir_ / "grid.dat").string();
        p.method = method;
        if (method == MiningMethod::Linguistic) {
            p.varPath = (dir_ / "grid.var").string();
            p.rText = "0.001";
            p.gammaText = "0.1";
        } else {
            p.varPath = (dir_ / "grid-ft.var").string();
            p.alphaText = "0.01";
            p.gammaFTText = "0.1";
            p.rVisible = p.gammaVisible = false;
            p.alphaVisible = p.gammaFTVisible = true;
        }
        return p;
    }

    // One run from start to end while the host thread keeps draining.
    // `stopAfter` < 0: never stop. Returns whether the run completed.
    static bool RunOnce(ThreadedHost& host, Clock::duration stopAfter)
    {
        Worker worker(host);
        const Clock::time_point start = Clock::now();
        bool stopped = false;
        while (!worker.WaitFor(std::chrono::microseconds(200))) {
            host.Drain();
            if (!stopped && stopAfter >= Clock::duration::zero() &&
                Clock::now() - start >= stopAfter) {
                host.RequestStop();
                stopped = true;
            }
        }
        const bool completed = worker.Join();
        host.Drain();
        return completed;
    }

    // Starts, stops and restarts runs of one method: first whole runs to
    // learn the length of the shortest, then stops spread over the first
    // two thirds of it, each followed at once by the next start, every third
    // run left to complete.
    void StartStopRestart(MiningMethod method, const std::string& lastLine, int runs)
    {
        ThreadedHost host;
        Clock::duration whole = Clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            host.Prepare(Params(method));
            const Clock::time_point start = Clock::now();
            ASSERT_TRUE(RunOnce(host, Clock::duration(-1)));
            whole = std::min(whole, Clock::now() - start);
            ASSERT_FALSE(host.lines.empty());
            ASSERT_EQ(host.lines.back().rfind(lastLine, 0), 0u) << host.lines.back();
            ASSERT_TRUE(host.associations) << Joined(host.lines);
        }

        int stoppedMidRun = 0;
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(run);
            host.Prepare(Params(method));
            const bool letComplete = run % 3 == 2;
            const Clock::duration stopAfter =
                letComplete ? Clock::duration(-1) : whole * (run % 8) / 12;
            const int placedBefore = host.placed;
            const bool completed = RunOnce(host, stopAfter);

            EXPECT_EQ(host.CallsAfterStopSeen(), 0);
            if (host.StopSeen()) {
                ++stoppedMidRun;
                EXPECT_FALSE(completed);
                EXPECT_EQ(host.placed, placedBefore);
                ASSERT_FALSE(host.lines.empty());
                EXPECT_NE(host.lines.back().rfind(lastLine, 0), 0u);
            }
            if (letComplete) {
                EXPECT_TRUE(completed);
                ASSERT_FALSE(host.lines.empty());
                EXPECT_EQ(host.lines.back().rfind(lastLine, 0), 0u) << host.lines.back();
            }
        }
        // Most stops must have landed inside a run, or the test shows nothing.
        EXPECT_GE(stoppedMidRun, runs / 3);
    }

    fs::path dir_;
};

TEST_F(RunRestartTest, LinguisticRunsStopAndRestart)
{
    StartStopRestart(MiningMethod::Linguistic, "Number of tested hypotheses:", 30);
}

TEST_F(RunRestartTest, FTransformRunsStopAndRestart)
{
    StartStopRestart(MiningMethod::FTransform, "Number of tested hypotheses:", 30);
}

// Changing the method between restarts, as a user may: the result of one
// method is released by the next run of the other.
TEST_F(RunRestartTest, MethodsAlternateAcrossRestarts)
{
    ThreadedHost host;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        host.Prepare(Params(run % 2 == 0 ? MiningMethod::Linguistic : MiningMethod::FTransform));
        const bool completed =
            RunOnce(host, run % 4 < 2 ? Clock::duration(-1) : std::chrono::milliseconds(run % 3));
        EXPECT_EQ(host.CallsAfterStopSeen(), 0);
        EXPECT_TRUE(completed || host.StopSeen());
    }
}

// A stopped run may still be winding down when the next one starts: two runs
// at once, each with its own host and files, share no state in the engine.
TEST_F(RunRestartTest, OverlappingRunsOnTwoHosts)
{
    fs::create_directories(dir_ / "second");
    for (const char* name : {"grid.dat", "grid.var", "grid-ft.var"})
        fs::copy_file(dir_ / name, dir_ / "second" / name);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ThreadedHost first;
        ThreadedHost second;
        first.Prepare(Params(round % 2 == 0 ? MiningMethod::Linguistic : MiningMethod::FTransform));
        MiningParams other =
            Params(round < 2 ? MiningMethod::Linguistic : MiningMethod::FTransform);
        other.dataPath = (dir_ / "second" / "grid.dat").string();
        other.varPath = (dir_ / "second" / fs::path(other.varPath).filename()).string();
        second.Prepare(other);
        bool secondCompleted = false;
        std::thread otherThread([&] { secondCompleted = RunOnce(second, Clock::duration(-1)); });
        EXPECT_TRUE(RunOnce(first, Clock::duration(-1)));
        otherThread.join();
        EXPECT_TRUE(secondCompleted);
        EXPECT_TRUE(first.associations);
        EXPECT_TRUE(second.associations);
    }
}

} // namespace
