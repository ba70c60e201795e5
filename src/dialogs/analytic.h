#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "dialogs/data_snapshot.h"
#include "dialogs/variable_files.h"
#include "table/data_file.h"

class QAbstractAxis;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// One point of the histogram as drawn: its edge, its count, its label and
// whether it lies inside the context being edited.
struct THistogramPoint {
    float edge = 0;
    int count = 0;
    QString label;
    QColor color;
};

// The context dialog: one line of the variable editor (name, role, context)
// with a histogram of the variable's values that shows the chosen context. It
// is given the files, the method and the line's text, and hands back the line
// to write; the editor replaces its line.
class TFormAnalytic : public QDialog {
    Q_OBJECT

public:
    explicit TFormAnalytic(QWidget* parent = nullptr);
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
    QLabel* lbContextError = nullptr; // why the context is refused
    QPushButton* BtnContextOK = nullptr;
    QPushButton* BtnContextCancel = nullptr;

    static constexpr int kMaxIntervals = 999;

    // Dialog state
    DataShape dataShape;
    // The records (shared with the window's data view) and the contexts of
    // the variable file.
    std::shared_ptr<const TDataSnapshot> data;
    DataTable contexts;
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
    // Records of the last drawing that lay outside the histogram's range, and
    // those without a value (gaps of a CSV table), which are in no bin.
    int recordsOutside = 0;
    int recordsMissing = 0;
    // The label shapes drawn over the last histogram ("small", "node 1", ...).
    QStringList shapeNames;
    // A partition of more nodes is not drawn: its curves would be a blur.
    static constexpr int kMaxDrawnNodes = 60;
    // The texts of the context's ends as the line (or the variable file) has them.
    QString loText, hiText;
    // The text of the line being edited, and the line OK wrote.
    QString lineText;
    QString writtenLine;

    // Edits line `line` of the variable file, whose text is `text`: 0 when the
    // dialog was shown, -1 when it was not (no data, unreadable data, or no
    // such column). After OK, WrittenLine() is the line to put in its place.
    int EditContext(int line, const TVariableFiles& files, const QString& text);
    // The first half of EditContext: reads the files, parses the line, draws;
    // false when the dialog is not to be shown.
    bool PrepareContext(int line, const TVariableFiles& files, const QString& text);
    const QString& WrittenLine() const { return writtenLine; }

    void ParseLine(int line);
    // Forms the edited line (and keeps it as WrittenLine()).
    QString WriteLine(int line);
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

protected:
    void changeEvent(QEvent* event) override;

private:
    // The title's blue and the error's red, lighter on a dark palette so
    // that they stay readable.
    void ColourTexts();
    void ClearSeries();
    // Takes the Low and High fields; refuses what is no number or a Low
    // above High at the fields and disables OK. False when a field is no number.
    bool CheckContext();
    void DrawLabelShapes(QAbstractAxis* xAxis, float from, float to);

    TVariableFiles files_;
};

// The general number format of the dialog: `precision` significant digits,
// fixed notation where it fits, else d.ddE-x with at least `exponentDigits`
// exponent digits (1 to 4; others mean no padding).
QString FormatGeneral(double value, int precision, int exponentDigits);
// The shortest text that reads back as the same float.
QString ShortestText(float value);
