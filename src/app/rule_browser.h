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
class QTimer;
class TFrozenTableView;
class TRuleMatrix;
class QTabWidget;

// The found associations to explore: a sortable table with a filter box and
// a succedent filter, the four-fold table (or the cell's measures) of the
// selected rule, and a scatter of the rules in which a click selects one:
// support against confidence with lift (or -log10 p) as colour, or r'
// against gamma'.
class TRuleBrowser : public QWidget {
    Q_OBJECT

public:
    explicit TRuleBrowser(QWidget* parent = nullptr);

    QLineEdit* edRuleFilter = nullptr;
    QComboBox* cbSuccedentFilter = nullptr;
    QPushButton* btExportRules = nullptr;
    QTableView* tvRules = nullptr;
    QLabel* lbFourFold = nullptr;
    // "N of M rules": what the filters let through.
    QLabel* lbRuleCount = nullptr;
    QChartView* ChartRulesView = nullptr;
    // What colours the scatter's points: lift, or -log10 p when the run
    // tested its rules (shown only then).
    QComboBox* cbScatterColour = nullptr;
    QChart* ChartRules = nullptr;
    // The scatter and the grouped matrix, on tabs.
    QTabWidget* tabViews = nullptr;
    TRuleMatrix* RuleMatrix = nullptr;

    // At most this many rules are drawn in the scatter (the table holds all).
    static constexpr int kMaxPlotted = 20000;
    // Above this many rules the text filter waits for a pause in the typing.
    static constexpr int kInstantFilterRules = 20000;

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
    // The source rows drawn in the scatter: those the filters let through,
    // in the table's order, at most kMaxPlotted.
    const std::vector<int>& PlottedRules() const { return plotted_; }
    // The colour class of a drawn rule (0 the weakest), by the chosen measure.
    int ColourClass(int row) const;
    // The colours of the classes, weakest first.
    static std::vector<QColor> ClassColours();
    // The series that marks the selected rule (not one of the rules' own).
    QScatterSeries* SelectedSeries() const { return selectedSeries_; }
    // The selected rows as text: a head line of the shown columns, then one
    // line per row, cells split by `separator` (',' quotes as CSV does).
    QString SelectedRowsText(QChar separator) const;
    void CopySelectedRows(QChar separator) const;

signals:
    void ruleSelected(int row);
    void exportRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowSelected();
    void DrawScatter();
    // The chart's background, texts and lines from the palette.
    void StyleChart();
    void MarkSelected();
    void FillMatrix();
    void ShowCount();
    void ApplyText();
    void ChooseColumns(const QPoint& where);

    TRuleTableModel model_;
    TRuleFilter filter_;
    // The source rows drawn in the scatter.
    std::vector<int> plotted_;
    // The rule the four-fold panel shows, or -1.
    int shownRule_ = -1;
    QScatterSeries* selectedSeries_ = nullptr;
    QTimer* typing_ = nullptr;
    QTimer* redraw_ = nullptr;
};
