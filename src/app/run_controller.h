#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "app/eval_thread.h"
#include "mining/mining_host.h"

class CRuleBase;

// Starts and stops the window's runs and turns what a run queues into
// signals on the window's thread, in the run's order. The window never waits
// for a worker: Stop abandons the run at once, and its thread is deleted when
// it has noticed the request and ended.
class TRunController : public QObject {
    Q_OBJECT

public:
    explicit TRunController(QObject* parent = nullptr);
    // Stops every run and waits for their threads: a worker must not outlive
    // the objects it reports to.
    ~TRunController() override;

    // Starts a run with these parameters; the current run must have ended or
    // been stopped.
    void Start(MiningParams params);
    // Abandons the current run: nothing more of it arrives.
    void Stop();
    bool Active() const { return channel_ != nullptr; }
    // Worker threads not yet ended, the current one and stopped ones.
    int LiveWorkers() const { return int(workers_.size()); }

    // Called by every later run at each stop poll (tests).
    void SetPollHook(TPollHook hook) { hook_ = std::move(hook); }

    // Carries out what a run has queued (window thread).
    void Drain(const std::shared_ptr<TRunChannel>& channel);

signals:
    void outputCleared();
    void outputLines(const std::vector<std::string>& lines);
    void statusText(const QString& text);
    void progress(int percent);
    void associationsFreed();
    // Ownership passes to the receiver.
    void associationsPlaced(std::shared_ptr<CRuleBase> associations);
    void associationsComment(const std::string& comment);
    // The true four-fold tables of the associations just placed, one per rule
    // (Linguistic runs), and the measures of their cells (F-transform runs).
    void associationCounts(const std::vector<AssociationCounts>& counts);
    void cellMeasures(const std::vector<CellMeasures>& cells);
    // Why the run could not use its files, for the person who must act.
    void runProblem(const QString& text);
    // What the user should know about the run's inputs; no report line.
    void runWarning(const QString& text);
    // The current run came back: completed, ended at a check, or failed;
    // `checks` are every check it failed (the first is the outcome's).
    void finished(const RunOutcome& outcome, const std::vector<FailedCheck>& checks);
    // A worker thread has ended and was deleted.
    void workerEnded();

private:
    void Reap();

    std::shared_ptr<TRunChannel> channel_;
    std::vector<std::unique_ptr<TEvalThread>> workers_;
    TPollHook hook_;
};
