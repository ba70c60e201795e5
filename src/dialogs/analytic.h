#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <array>
#include <vector>

#include "table/data_file.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TFormEditVariables;
class TFormMain;

// One point of the histogram as drawn: its edge, its count, its label and
// whether it lies inside the context being edited.
struct THistogramPoint {
    float edge = 0;
    int count = 0;
    QString label;
    QColor color;
};

// The context dialog: one line of the variable editor (name, role, context)
// with a histogram of the variable's values that shows the chosen context.
class TFormAnalytic : public QDialog {
    Q_OBJECT

public:
    TFormAnalytic(TFormMain* formMain, TFormEditVariables* editor, QWidget* parent = nullptr);
    ~TFormAnalytic() override;

    QWidget* Panel1 = nullptr;
    QChartView* ChartView = nullptr;
    QChart* ChartHistogram = nullptr;
    QLabel* ChartTitle = nullptr;
    QLineEdit* EditVarName = nullptr;
    QWidget* PanelValues = nullptr;
    QSpinBox* CPrecHisto = nullptr;
    QSpinBox* CSpinEdit1 = nullptr;
    QSpinBox* CSpinEdit2 = nullptr;
    QLineEdit* EditLo = nullptr;
    QLineEdit* EditHi = nullptr;
    QLabel* LabelContext = nullptr;
    QComboBox* CBVarType = nullptr;
    QSpinBox* CSpinNodes = nullptr;
    QLabel* lbNodeNum = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* NumPrecision = nullptr;
    QPushButton* BtnContextOK = nullptr;
    QPushButton* BtnContextCancel = nullptr;

    static constexpr int kMaxIntervals = 999;

    // Dialog state
    DataShape dataShape;
    DataTable dataTable;
    int intervals = 50;
    int precision = 3;
    int digits = 5;
    int lineIndex = 0;
    float histLow = 0, histHigh = 0;
    float lo = 0, hi = 0;
    std::array<int, kMaxIntervals + 1> binCounts{};
    int role = 0;
    QString variableName;
    // The points of the last drawing, in order.
    std::vector<THistogramPoint> histogramPoints;
    // Records of the last drawing that lay outside the histogram's range.
    int recordsOutside = 0;

    // Edits memo line `line` of the editor: 0 when the dialog was shown, -1
    // when it was not (no data, unreadable data, or no such column).
    int EditContext(int line);
    // The first half of EditContext: reads the files, parses the line, draws;
    // false when the dialog is not to be shown.
    bool PrepareContext(int line);

    void ParseLine(int line);
    void WriteLine(int line);
    void DrawHistogram();

    // A number as the dialog shows it.
    QString FormatNumber(double value) const;

public slots:
    void FormCreate();
    void EditLoChange();
    void EditHiChange();
    void CPrecHistoChange();
    void CSpinEdit1Change();
    void CSpinEdit2Change();
    void EditVarNameChange();
    void CBVarTypeChange();
    void CSpinNodesChange();
    void BtnContextOKClick();
    void BtnContextCancelClick();

private:
    void ClearSeries();

    TFormMain* formMain_;
    TFormEditVariables* editor_;
};

// The general number format of the dialog: `precision` significant digits,
// fixed notation where it fits, else d.ddE-x with at least `exponentDigits`
// exponent digits (1 to 4; others mean no padding).
QString FormatGeneral(double value, int precision, int exponentDigits);
// Reads a whole number text (blanks around it allowed, "." as the decimal
// separator); false when it is no number.
bool ParseNumber(const QString& text, float& value);
