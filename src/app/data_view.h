#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <vector>

#include "dialogs/data_snapshot.h"

class QLabel;
class QTableView;

// The records of a table, one row each: rows are made only as the view
// asks for them, so a million records cost no more than their floats.
class TDataTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetSnapshot(std::shared_ptr<const TDataSnapshot> snapshot);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const TDataSnapshot> snapshot_;
};

// The columns of a table: minimum, maximum, missing values and a small
// histogram (HistogramRole holds the counts).
class TColumnSummaryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int HistogramRole = Qt::UserRole + 1;
    using QAbstractTableModel::QAbstractTableModel;

    void SetSnapshot(std::shared_ptr<const TDataSnapshot> snapshot);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const TDataSnapshot> snapshot_;
};

// The Data tab: the open table's records beside its column summaries, and
// the columns left out with the reason. The file is read on a thread of its
// own; a file opened meanwhile wins over an earlier one still being read.
class TDataView : public QWidget {
    Q_OBJECT

public:
    explicit TDataView(QWidget* parent = nullptr);
    ~TDataView() override;

    // Starts reading the file (empty: shows nothing).
    void ShowFile(const QString& path);
    // True while a file is being read.
    bool Loading() const { return loading_; }
    const TDataSnapshot* Snapshot() const { return snapshot_.get(); }
    // The same, shared with the dialogs that work on the table.
    std::shared_ptr<const TDataSnapshot> SharedSnapshot() const { return snapshot_; }

    QLabel* lbDataInfo = nullptr;
    QLabel* lbLeftOut = nullptr;
    QTableView* tvData = nullptr;
    QTableView* tvColumns = nullptr;
    TDataTableModel& Records() { return records_; }
    TColumnSummaryModel& Columns() { return columns_; }

signals:
    // The file shown now has been read (or failed to read).
    void loaded();

private:
    void Show(std::shared_ptr<const TDataSnapshot> snapshot, int generation);

    TDataTableModel records_;
    TColumnSummaryModel columns_;
    std::shared_ptr<const TDataSnapshot> snapshot_;
    int generation_ = 0;
    bool loading_ = false;
    // Readers still running are waited for before the view goes.
    std::vector<class QThread*> readers_;
};
