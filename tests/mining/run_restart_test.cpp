// A host on the test's thread starts runs on a worker thread, stops them at
// varying moments and starts the next one at once, as the window does with
// its Start and Stop buttons. Every call of the run is forwarded to the host
// thread through a queue (results change hands there), and the host thread
// keeps reading what arrives while the run goes on. Built with the thread
// sanitizer this shows races between the two; with the address sanitizer,
// use after free and leaks on the stop paths. Stops land at chosen polls of
// the run, not at moments of a clock, so every run stops where it is meant to
// on any machine.

#include "mining/mining_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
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
    // Host thread: before a start. stopAtPoll >= 0 presses Stop when the run
    // polls for the stopAtPoll-th time (0: the first poll); the host thread
    // carries the press out as the window does, from its own side.
    void Prepare(const MiningParams& params, int stopAtPoll = -1)
    {
        std::lock_guard lock(mutex_);
        params_ = params;
        stop_.store(false);
        stopSeen_ = false;
        callsAfterStopSeen_ = 0;
        polls_ = 0;
        stopAtPoll_ = stopAtPoll;
        pollReached_ = false;
    }
    // Host thread: the Stop button.
    void RequestStop() { stop_.store(true); }
    // Host thread: whether the run has reached the poll chosen for the stop.
    bool StopPollReached()
    {
        std::lock_guard lock(mutex_);
        return pollReached_;
    }
    // Worker thread: waits until the host thread has pressed Stop, so that the
    // stop is seen at exactly the chosen poll.
    void AwaitStop()
    {
        std::unique_lock lock(mutex_);
        pressed_.wait(lock, [this] { return stop_.load(); });
    }
    void Press()
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
        pressed_.notify_all();
    }
    int Polls()
    {
        std::lock_guard lock(mutex_);
        return polls_;
    }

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
        bool await = false;
        {
            std::lock_guard lock(mutex_);
            if (stopAtPoll_ >= 0 && polls_ == stopAtPoll_) {
                pollReached_ = true;
                await = true;
            }
            ++polls_;
        }
        if (await)
            AwaitStop();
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
    std::condition_variable pressed_;
    MiningParams params_;
    int polls_ = 0;
    int stopAtPoll_ = -1;
    bool pollReached_ = false;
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
    bool Done()
    {
        std::lock_guard lock(mutex_);
        return done_;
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

    // One run from start to end while the host thread keeps draining; the
    // host presses Stop when the run reaches the poll Prepare chose. Returns
    // whether the run completed.
    static bool RunOnce(ThreadedHost& host)
    {
        Worker worker(host);
        bool pressed = false;
        while (!worker.Done()) {
            host.Drain();
            if (!pressed && host.StopPollReached()) {
                host.Press();
                pressed = true;
            }
            std::this_thread::yield();
        }
        const bool completed = worker.Join();
        host.Drain();
        return completed;
    }

    // Starts, stops and restarts runs of one method: first whole runs to
    // count the polls of a run, then stops spread over its first two thirds,
    // each followed at once by the next start, every third run left to
    // complete.
    void StartStopRestart(MiningMethod method, const std::string& lastLine, int runs)
    {
        ThreadedHost host;
        int polls = -1;
        for (int run = 0; run < 2; ++run) {
            host.Prepare(Params(method));
            ASSERT_TRUE(RunOnce(host));
            // Polls of threaded parts come every few milliseconds: the fewest.
            polls = polls < 0 ? host.Polls() : std::min(polls, host.Polls());
            ASSERT_FALSE(host.lines.empty());
            ASSERT_EQ(host.lines.back().rfind(lastLine, 0), 0u) << host.lines.back();
            ASSERT_TRUE(host.associations) << Joined(host.lines);
        }
        ASSERT_GT(polls, 3);

        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(run);
            const bool letComplete = run % 3 == 2;
            const int stopAt = letComplete ? -1 : polls * (run % 8) / 12;
            host.Prepare(Params(method), stopAt);
            const int placedBefore = host.placed;
            const bool completed = RunOnce(host);

            EXPECT_EQ(host.CallsAfterStopSeen(), 0);
            if (letComplete) {
                EXPECT_TRUE(completed);
                ASSERT_FALSE(host.lines.empty());
                EXPECT_EQ(host.lines.back().rfind(lastLine, 0), 0u) << host.lines.back();
            } else {
                EXPECT_TRUE(host.StopSeen());
                EXPECT_FALSE(completed);
                EXPECT_EQ(host.placed, placedBefore);
                ASSERT_FALSE(host.lines.empty());
                EXPECT_NE(host.lines.back().rfind(lastLine, 0), 0u);
            }
        }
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
        host.Prepare(Params(run % 2 == 0 ? MiningMethod::Linguistic : MiningMethod::FTransform),
                     run % 4 < 2 ? -1 : 3 * run);
        const bool completed = RunOnce(host);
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
        std::thread otherThread([&] { secondCompleted = RunOnce(second); });
        EXPECT_TRUE(RunOnce(first));
        otherThread.join();
        EXPECT_TRUE(secondCompleted);
        EXPECT_TRUE(first.associations);
        EXPECT_TRUE(second.associations);
    }
}

} // namespace
