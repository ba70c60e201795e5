#pragma once

#include <QWidget>

#include <vector>

#include "app/rule_table_model.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScatterSeries;
class QTableView;

// The found associations to explore: a sortable table with a filter box and
// a succedent filter, the four-fold table (or the cell's measures) of the
// selected rule, and a scatter of the rules in which a click selects one:
// support against confidence with lift as colour, or r' against gamma'.
class TRuleBrowser : public QWidget {
    Q_OBJECT

public:
    explicit TRuleBrowser(QWidget* parent = nullptr);

    QLineEdit* edRuleFilter = nullptr;
    QComboBox* cbSuccedentFilter = nullptr;
    QPushButton* btExportRules = nullptr;
    QTableView* tvRules = nullptr;
    QLabel* lbFourFold = nullptr;
    QChartView* ChartRulesView = nullptr;
    QChart* ChartRules = nullptr;

    // At most this many rules are drawn in the scatter (the table holds all).
    static constexpr int kMaxPlotted = 20000;

    void SetRules(ExportModel rules);
    void Clear();

    TRuleTableModel& Model() { return model_; }
    TRuleFilter& Filter() { return filter_; }
    // The source row of the selected rule, or -1.
    int SelectedRule() const;
    // Selects a rule by its source row, when the filters let it through.
    void SelectRule(int row);
    // Where a rule is drawn in the scatter.
    QPointF PlotPoint(int row) const;
    // The drawn rule nearest to a point of the scatter, or -1.
    int RuleAt(const QPointF& point) const;

signals:
    void ruleSelected(int row);
    void exportRequested();

private:
    void ShowSelected();
    void DrawScatter();

    TRuleTableModel model_;
    TRuleFilter filter_;
    // The source rows drawn in the scatter.
    std::vector<int> plotted_;
};
