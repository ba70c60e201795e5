/*
 * Implements the context dialog, which edits one line of the variable file (name, role, context
 * ends) over a histogram of the column's records. EditContext runs PrepareContext, which reads the
 * data snapshot and the variable file's contexts, lets ParseLine take the role and ends from the
 * line's text, and draws. It then runs the dialog modally and, on OK, forms the new line with
 * WriteLine. While the dialog is open, edits to Low and High pass through CheckContext and redraw,
 * and the spin boxes and the role list change intervals, number format or role and redraw. All of
 * these share lo, hi, role and files_, which DrawHistogram and DrawLabelShapes read on every
 * redraw.
 */
#include "dialogs/analytic.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "dialogs/label_shapes.h"
#include "dialogs/paths.h"
#include "dialogs/variable_line.h"
#include "ftransform/partition.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "table/variable_file.h"

namespace {

// Blue marks histogram points whose shown edge lies within [lo, hi], red those outside;
// DrawHistogram compares a point's colour with kInside to choose its scatter series, so the two
// colours must differ.
const QColor kInside(0, 0, 255);
const QColor kOutside(255, 0, 0);

// Creates a caption label owned by `parent` and gives it an object name, as every widget of the
// dialog has.
QLabel* CaptionLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// std::to_chars without a precision writes the shortest text that reads back as the same float, so
// 0.1f gives "0.1" rather than "0.100000001"; on a conversion error QString::number is used
// instead.
QString ShortestText(float value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? QString::fromLatin1(text, end - text) : QString::number(value);
}

// Precision is clamped to 1..17 significant digits. NaN, which alone compares unequal to itself,
// and the infinities get fixed words.
QString FormatGeneral(double value, int precision, int exponentDigits)
{
    if (precision < 1)
        precision = 1;
    if (precision > 17)
        precision = 17;
    if (!std::isfinite(value))
        return value != value ? QStringLiteral("NAN")
               : value < 0    ? QStringLiteral("-INF")
                              : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // The rounding to `precision` digits decides the notation, as with %G.
    char sci[64];
    // Rounding first in %E form fixes the exponent after rounding: 99999 at precision 3 prints
    // "1.00E+05", exponent 5, so it goes to scientific form even though the unrounded value has
    // exponent 4.
    std::snprintf(sci, sizeof sci, "%.*E", precision - 1, value);
    const char* e = std::strchr(sci, 'E');
    // atoi reads the exponent's sign and digits after the E, so "1.23E-04" gives -4.
    const int exponent = std::atoi(e + 1);
    // Trailing zeros are stripped only when a decimal point exists, so a fixed "100" keeps its
    // zeros while "1.50" becomes "1.5" and "1.00" becomes "1".
    auto stripZeros = [](std::string s) {
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            if (!s.empty() && s.back() == '.')
                s.pop_back();
        }
        return s;
    };
    // Scientific form is used as %G uses it: 123456 at precision 3 with 3 exponent digits gives
    // "1.23E005", and 0.0000123 (exponent -5) gives "1.23E-005".
    if (exponent < -4 || exponent >= precision) {
        std::string mantissa = stripZeros(std::string(static_cast<const char*>(sci), e));
        // Exponent digits outside 1..4 fall back to width 1, which pads nothing: 123456 then gives
        // "1.23E5".
        const int width = exponentDigits >= 1 && exponentDigits <= 4 ? exponentDigits : 1;
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%s%0*d", exponent < 0 ? "-" : "", width,
                      std::abs(exponent));
        return QString::fromStdString(mantissa + exp);
    }
    char fixed[512];
    // Fixed form with precision-1-exponent decimals keeps `precision` significant digits: 0.000123
    // at precision 3 gets 6 decimals, "0.000123", and 1.5 gets 2, "1.50", stripped to "1.5".
    std::snprintf(fixed, sizeof fixed, "%.*f", precision - 1 - exponent, value);
    return QString::fromStdString(stripZeros(fixed));
}

// Builds the chart panel and the value panel and wires the handlers. ColourTexts needs ChartTitle
// and lbContextError, so it runs only after both exist.
TFormAnalytic::TFormAnalytic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAnalytic"));
    setWindowTitle(QStringLiteral("Context of a Variable"));
    resize(760, 540);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The chart with its title and the name box right of it.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* chartBox = new QVBoxLayout(Panel1);
    chartBox->setContentsMargins(8, 8, 8, 0);
    auto* titleRow = new QHBoxLayout;
    ChartTitle = CaptionLabel(QStringLiteral("Variable:"), "ChartTitle", Panel1);
    QFont titleFont(QStringLiteral("Microsoft Sans Serif"));
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    ChartTitle->setFont(titleFont);
    EditVarName = new QLineEdit(Panel1);
    EditVarName->setObjectName(QStringLiteral("EditVarName"));
    QFont nameFont = EditVarName->font();
    nameFont.setPixelSize(16);
    EditVarName->setFont(nameFont);
    titleRow->addWidget(ChartTitle);
    titleRow->addWidget(EditVarName, 1);
    titleRow->addStretch(1);
    chartBox->addLayout(titleRow);

    ChartHistogram = new QChart;
    ChartHistogram->setObjectName(QStringLiteral("ChartHistogram"));
    // No series animation: the histogram is redrawn on every keystroke, and an
    // animation must not outlive the series it moves.
    ChartHistogram->setAnimationOptions(QChart::NoAnimation);
    ChartHistogram->setBackgroundBrush(Qt::white);
    ChartHistogram->setPlotAreaBackgroundBrush(Qt::white);
    ChartHistogram->setPlotAreaBackgroundVisible(true);
    ChartHistogram->legend()->setAlignment(Qt::AlignBottom);
    ChartHistogram->legend()->setVisible(true);
    ChartView = new QChartView(ChartHistogram, Panel1);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumHeight(300);
    chartBox->addWidget(ChartView, 1);
    outer->addWidget(Panel1, 1);

    // The values below the chart.
    PanelValues = new QWidget(this);
    PanelValues->setObjectName(QStringLiteral("PanelValues"));
    auto* grid = new QGridLayout(PanelValues);
    grid->setContentsMargins(10, 6, 10, 10);
    Label1 = CaptionLabel(QStringLiteral("Intervals"), "Label1", PanelValues);
    CPrecHisto = new QSpinBox(PanelValues);
    CPrecHisto->setObjectName(QStringLiteral("CPrecHisto"));
    // The interval count is capped at kMaxIntervals because binCounts holds kMaxIntervals+1 slots
    // and DrawHistogram fills n+1 of them.
    CPrecHisto->setRange(2, kMaxIntervals);
    CPrecHisto->setValue(50);
    NumPrecision = CaptionLabel(QStringLiteral("Number Precision"), "NumPrecision", PanelValues);
    CSpinEdit1 = new QSpinBox(PanelValues);
    CSpinEdit1->setObjectName(QStringLiteral("CSpinEdit1"));
    // Precision 1..15 and exponent digits 0..4 feed FormatGeneral, which clamps them again itself.
    CSpinEdit1->setRange(1, 15);
    CSpinEdit1->setValue(3);
    Label2 = CaptionLabel(QStringLiteral("Number Digits"), "Label2", PanelValues);
    CSpinEdit2 = new QSpinBox(PanelValues);
    CSpinEdit2->setObjectName(QStringLiteral("CSpinEdit2"));
    CSpinEdit2->setRange(0, 4);
    CSpinEdit2->setValue(3);
    LabelContext = CaptionLabel(QStringLiteral("Context"), "LabelContext", PanelValues);
    QFont bold = LabelContext->font();
    bold.setBold(true);
    LabelContext->setFont(bold);
    Label3 = CaptionLabel(QStringLiteral("Low"), "Label3", PanelValues);
    EditLo = new QLineEdit(PanelValues);
    EditLo->setObjectName(QStringLiteral("EditLo"));
    Label4 = CaptionLabel(QStringLiteral("High"), "Label4", PanelValues);
    EditHi = new QLineEdit(PanelValues);
    EditHi->setObjectName(QStringLiteral("EditHi"));
    CBVarType = new QComboBox(PanelValues);
    CBVarType->setObjectName(QStringLiteral("CBVarType"));
    CBVarType->addItems(
        {QStringLiteral("Ignored"), QStringLiteral("Antecedent"), QStringLiteral("Succedent")});
    lbNodeNum = CaptionLabel(QStringLiteral("Number of nodes"), "lbNodeNum", PanelValues);
    CSpinNodes = new QSpinBox(PanelValues);
    CSpinNodes->setObjectName(QStringLiteral("CSpinNodes"));
    CSpinNodes->setRange(2, 10000);
    CSpinNodes->setEnabled(false); // only F-transform antecedents have nodes
    BtnContextOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                   QStringLiteral("OK"), PanelValues);
    BtnContextOK->setObjectName(QStringLiteral("BtnContextOK"));
    // As the default button, OK takes Return from the fields; BtnContextOKClick still refuses it
    // while the button is disabled.
    BtnContextOK->setDefault(true);
    BtnContextCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                       QStringLiteral("Cancel"), PanelValues);
    BtnContextCancel->setObjectName(QStringLiteral("BtnContextCancel"));

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CPrecHisto, 1, 0);
    grid->addWidget(NumPrecision, 0, 1);
    grid->addWidget(CSpinEdit1, 1, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(CSpinEdit2, 1, 2);
    grid->addWidget(LabelContext, 0, 3);
    grid->addWidget(CBVarType, 1, 3);
    grid->addWidget(Label3, 0, 4);
    grid->addWidget(EditLo, 1, 4);
    grid->addWidget(Label4, 0, 5);
    grid->addWidget(EditHi, 1, 5);
    grid->addWidget(lbNodeNum, 0, 6);
    grid->addWidget(CSpinNodes, 1, 6);
    lbContextError = CaptionLabel(QString(), "lbContextError", PanelValues);
    // The error text spans the four columns under the role, Low, High and node fields.
    grid->addWidget(lbContextError, 2, 3, 1, 4);
    grid->setColumnStretch(7, 1);
    grid->addWidget(BtnContextOK, 0, 8);
    grid->addWidget(BtnContextCancel, 1, 8);
    outer->addWidget(PanelValues);

    // The connections come after the initial values above, so setting those values runs no handler
    // while the dialog has no data.
    connect(EditLo, &QLineEdit::textChanged, this, &TFormAnalytic::EditLoChange);
    connect(EditHi, &QLineEdit::textChanged, this, &TFormAnalytic::EditHiChange);
    connect(CPrecHisto, &QSpinBox::valueChanged, this, &TFormAnalytic::CPrecHistoChange);
    connect(CSpinEdit1, &QSpinBox::valueChanged, this, &TFormAnalytic::CSpinEdit1Change);
    connect(CSpinEdit2, &QSpinBox::valueChanged, this, &TFormAnalytic::CSpinEdit2Change);
    connect(EditVarName, &QLineEdit::textChanged, this, &TFormAnalytic::EditVarNameChange);
    // The role list reacts to the user only; ParseLine sets it itself.
    connect(CBVarType, &QComboBox::activated, this, &TFormAnalytic::CBVarTypeChange);
    connect(CSpinNodes, &QSpinBox::valueChanged, this, &TFormAnalytic::CSpinNodesChange);
    connect(BtnContextOK, &QPushButton::clicked, this, &TFormAnalytic::BtnContextOKClick);
    connect(BtnContextCancel, &QPushButton::clicked, this, &TFormAnalytic::BtnContextCancelClick);

    // FormCreate sets the drawing's interval count and number format, which the spin boxes change
    // later.
    ColourTexts();
    FormCreate();
}

TFormAnalytic::~TFormAnalytic() = default;

void TFormAnalytic::changeEvent(QEvent* event)
{
    // ColourTexts dereferences the labels, so a palette change that arrives before ChartTitle
    // exists is passed on without recolouring.
    if (event->type() == QEvent::PaletteChange && ChartTitle)
        ColourTexts();
    QDialog::changeEvent(event);
}

void TFormAnalytic::ColourTexts()
{
    const QPalette colours = palette();
    // A window background darker than its text marks a dark palette, which gets the lighter blue
    // and red.
    const bool dark = colours.color(QPalette::Window).lightness() <
                      colours.color(QPalette::WindowText).lightness();
    ChartTitle->setStyleSheet(dark ? QStringLiteral("color: rgb(130, 170, 255);")
                                   : QStringLiteral("color: rgb(0, 0, 255);"));
    lbContextError->setStyleSheet(dark ? QStringLiteral("color: rgb(255, 120, 120);")
                                       : QStringLiteral("color: rgb(200, 0, 0);"));
}

// Sets the interval count and the number format that drawing uses until a spin box changes them.
void TFormAnalytic::FormCreate()
{
    intervals = 50;
    digits = 5;
    precision = 3;
}

QString TFormAnalytic::FormatNumber(double value) const
{
    // Labels and the inside/outside test both use this text, so what is shown is what is compared.
    return FormatGeneral(value, precision, digits);
}

// Returns false, showing nothing, when the data file is missing, unreadable, or has no column
// `line`.
bool TFormAnalytic::PrepareContext(int line, const TVariableFiles& files, const QString& lineOfFile)
{
    lineIndex = line;
    files_ = files;
    lineText = lineOfFile;
    // Cleared at every preparation, so WrittenLine() is empty after a cancelled dialog.
    writtenLine.clear();
    const std::string dataPath = PathBytes(files.dataPath);
    if (files.dataPath.isEmpty() || !QFileInfo(files.dataPath).isFile())
        return false;

    // The table the window read off its thread, while the file is unchanged;
    // only without one is the file read here. The contexts of the variable
    // file are read at every opening.
    std::shared_ptr<const TDataSnapshot> table = files.data;
    // The shared snapshot is reused only for the same path and only while Current() holds;
    // otherwise the file is read again here.
    if (!table || table->path != dataPath || !table->Current())
        table = ReadDataSnapshot(dataPath);
    // A read error or a negative size means no usable table.
    if (!table->error.empty() || table->size < 0)
        return false;
    data = table;
    dataShape = table->shape;
    contexts.names = table->table.names;
    contexts.low = table->table.low;
    contexts.high = table->table.high;
    // ReadVariableFile receives the table's names and ends in `contexts`, which ParseLine and the
    // name below then read.
    std::vector<int> roles(std::size_t(dataShape.columns), 0);
    ReadVariableFile(roles, PathBytes(files.varPath), contexts, dataShape.columns);

    // The bounds check follows the reads, since the column count comes from the table, and it
    // precedes every index into contexts.
    if (line < 0 || line >= dataShape.columns)
        return false;

    ParseLine(line);
    // The shown name is the column's name from `contexts`, which replaces the name ParseLine read
    // from the line.
    variableName = QString::fromUtf8(contexts.names[std::size_t(line)].c_str());
    ChartTitle->setText(tr("Variable:"));
    if (!variableName.isEmpty())
        EditVarName->setText(variableName);
    // This first drawing uses the ends ParseLine set; setting the fields below redraws through the
    // change handlers.
    DrawHistogram();
    // The ends are shown as the line has them, so that a context the user
    // does not edit is written back exactly; the change handlers take them.
    // An unchanged text sends no change: take the shown value all the same.
    if (EditLo->text() == loText)
        EditLoChange();
    else
        EditLo->setText(loText);
    if (EditHi->text() == hiText)
        EditHiChange();
    else
        EditHi->setText(hiText);
    return true;
}

int TFormAnalytic::EditContext(int line, const TVariableFiles& files, const QString& lineOfFile)
{
    // -1 tells the caller no dialog was shown; 0 is returned after any shown dialog, accepted or
    // not.
    if (!PrepareContext(line, files, lineOfFile))
        return -1;
    if (exec() == QDialog::Accepted)
        WriteLine(line);
    // Removes and deletes the series and axes, so no chart of this column stays alive while the
    // dialog is hidden.
    ClearSeries();
    return 0;
}

void TFormAnalytic::ParseLine(int line)
{
    const std::size_t column = std::size_t(line);
    // The table's context is the default; histLow and histHigh keep it as the histogram's range
    // even when the line gives other ends.
    histLow = lo = contexts.low[column];
    histHigh = hi = contexts.high[column];
    loText = ShortestText(lo);
    hiText = ShortestText(hi);
    // The role starts as Ignored (index and value 0) and stays so for a line without a colon.
    CBVarType->setCurrentIndex(0);
    role = 0;

    const TVariableLineParts parts = ReadVariableLineParts(lineText);
    variableName = parts.name;
    if (!parts.hasColon)
        return;
    const int v = parts.role.value_or(0);

    // For the F-transform method, a role above 0 is an antecedent with that many nodes, -1 a
    // succedent, and 0 ignored.
    const bool ftransform = files_.method == MiningMethod::FTransform;
    if (!ftransform) {
        role = v;
        // A role outside the list's range is kept as the role, though the list stays on Ignored.
        if (v >= 0 && v < CBVarType->count())
            CBVarType->setCurrentIndex(v);
        CSpinNodes->setEnabled(false);
    } else if (v > 0) {
        CBVarType->setCurrentIndex(1);
        role = v;
        CSpinNodes->setEnabled(true);
        // The blocker stops CSpinNodesChange from replacing the role with the spin's clamped
        // value.
        const QSignalBlocker block(CSpinNodes); // the role is v even below the spin's range
        CSpinNodes->setValue(v);
    } else if (v == -1) {
        CBVarType->setCurrentIndex(2);
        role = -1;
        CSpinNodes->setEnabled(false);
    }

    if (!parts.low)
        return;
    float value = 0;
    if (!ParseNumber(*parts.low, value))
        return;
    lo = value;
    loText = *parts.low;
    // When Low parses but High does not, lo takes the line's value while hi keeps the table's.
    if (!ParseNumber(*parts.high, value))
        return;
    hi = value;
    hiText = *parts.high;
}

// Forms "name: role: [low, high]", for example "age: 1: [0, 99.5]", or "age: 7: [0, 99.5]" for an
// F-transform antecedent with 7 nodes.
QString TFormAnalytic::WriteLine(int line)
{
    (void)line; // the line is the editor's to replace
    // The ends as shown: the line's own texts unless the user typed others
    // (OK is refused while they are no numbers), so nothing is rounded away.
    writtenLine = variableName + QStringLiteral(": ") + QString::number(role) +
                  QStringLiteral(": [") + EditLo->text().trimmed() + QStringLiteral(", ") +
                  EditHi->text().trimmed() + QStringLiteral("]");
    return writtenLine;
}

void TFormAnalytic::ClearSeries()
{
    ChartHistogram->removeAllSeries();
    // removeAxis only detaches an axis, so each one is deleted here; removeAllSeries has already
    // deleted the series.
    for (QAbstractAxis* axis : ChartHistogram->axes())
        ChartHistogram->removeAxis(axis), delete axis;
}

// Counts the column's records into n+1 bins starting at the histogram's lower end, then draws an
// area of all counts, inside and outside scatter points, and the label shapes over them.
void TFormAnalytic::DrawHistogram()
{
    ClearSeries();
    histogramPoints.clear();
    recordsOutside = 0;
    recordsMissing = 0;
    const int n = intervals;
    // n+1 slots are cleared because edge n has a bin too.
    std::fill(binCounts.begin(), binCounts.begin() + n + 1, 0);
    if (lineIndex < 0 || lineIndex >= dataShape.columns)
        return;

    // A reversed context is drawn the right way round, and an empty one (a
    // constant column) around its value, so that the records show.
    float histFrom = std::min(histLow, histHigh), histTo = std::max(histLow, histHigh);
    if (histFrom == histTo && std::isfinite(histFrom)) {
        // A constant column at 4 is drawn over [3.5, 4.5]; at 100, the half-width becomes 5,
        // giving [95, 105].
        const float half = std::max(0.5f, std::abs(histFrom) * 0.05f);
        histFrom -= half;
        histTo += half;
    }
    // Records outside the histogram's range (a context narrower than the data)
    // are left out and counted apart: their bin would lie outside the array.
    const float width = histTo - histFrom;
    for (int record = 0; record < dataShape.records; ++record) {
        const float x = data->table.rows[record][std::size_t(lineIndex)];
        if (std::isnan(x)) {
            ++recordsMissing;
            continue;
        }
        // Over [0, 10] with n = 50, x = 3.1 gives position 15.5, bin 15; x = 10 gives 50, the last
        // bin n; x = 10.2 or more lies outside.
        const float position = (x - histFrom) / width * n;
        // The negated test also rejects a NaN position, which no ordered comparison accepts.
        if (!(position >= 0.0f && position < float(n + 1))) {
            ++recordsOutside;
            continue;
        }
        const int b = static_cast<int>(std::floor(position));
        if (b > n) {
            ++recordsOutside;
            continue;
        }
        ++binCounts[std::size_t(b)];
    }

    auto* upper = new QLineSeries;
    auto* inside = new QScatterSeries;
    auto* outside = new QScatterSeries;
    inside->setName(tr("inside the context"));
    outside->setName(tr("outside the context"));
    // Counts over the points only while they can be read; markers shrink
    // with many intervals.
    const qreal marker = std::clamp(400.0 / n, 2.0, 8.0);
    for (QScatterSeries* s : {inside, outside}) {
        s->setMarkerSize(marker);
        s->setBorderColor(Qt::transparent);
        // Counts are printed over the points only up to 50 intervals.
        s->setPointLabelsVisible(n <= 50);
        s->setPointLabelsFormat(QStringLiteral("@yPoint"));
        s->setPointLabelsClipping(false);
    }
    inside->setColor(kInside);
    outside->setColor(kOutside);
    inside->setPointLabelsColor(kInside);
    outside->setPointLabelsColor(kOutside);

    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setLabelsAngle(-90);
    int maxCount = 0;
    // At most about 25 axis labels: n = 50 labels every 2nd edge, n = 999 every 40th; the last
    // edge is always labelled.
    const int labelStep = n <= 25 ? 1 : (n + 24) / 25; // keep the axis readable
    for (int a = 0; a <= n; ++a) {
        // Point a sits at the lower edge of bin a and carries that bin's count.
        const float edge = histFrom + a * (histTo - histFrom) / n;
        THistogramPoint point;
        point.edge = edge;
        point.count = binCounts[std::size_t(a)];
        point.label = FormatNumber(edge);
        float v = 0;
        // The colour is judged on the label read back, so an edge of 2.9996 shown as "3" counts as
        // inside a context starting at 3; a label that fails to parse is judged as 0.
        ParseNumber(point.label, v);
        point.color = (v < lo || v > hi) ? kOutside : kInside;
        upper->append(edge, point.count);
        (point.color == kInside ? inside : outside)->append(edge, point.count);
        if (a % labelStep == 0 || a == n)
            xAxis->append(point.label, edge);
        maxCount = std::max(maxCount, point.count);
        histogramPoints.push_back(point);
    }

    auto* area = new QAreaSeries(upper);
    // The area does not own its line; removing the area deletes both.
    upper->setParent(area);
    area->setName(tr("records"));
    area->setColor(QColor(0, 0, 255, 50));
    area->setBorderColor(QColor(0, 0, 128));
    ChartHistogram->addSeries(area);
    ChartHistogram->addSeries(inside);
    ChartHistogram->addSeries(outside);

    auto* yAxis = new QValueAxis;
    // The count axis gets 10% headroom; with no records it spans 0..1 so the axis still has a
    // range.
    yAxis->setRange(0, maxCount > 0 ? maxCount * 1.1 : 1);
    yAxis->applyNiceNumbers();
    yAxis->setLabelFormat(QStringLiteral("%d"));
    xAxis->setRange(histFrom, histTo);
    ChartHistogram->addAxis(xAxis, Qt::AlignBottom);
    ChartHistogram->addAxis(yAxis, Qt::AlignLeft);
    // Each series attached so far (the area and both scatters) is tied to both axes; the label
    // curves added later get their own membership axis.
    for (QAbstractSeries* s : ChartHistogram->series()) {
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
    }
    DrawLabelShapes(xAxis, histFrom, histTo);
}

void TFormAnalytic::DrawLabelShapes(QAbstractAxis* xAxis, float from, float to)
{
    // What the labels mean on this data: the membership functions of the
    // evaluative expressions over the context being edited, or the basic
    // functions of an F-transform antecedent's partition.
    shapeNames.clear();
    // Shapes are drawn only for a finite, non-empty context over a non-empty histogram range.
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi) || !(from < to))
        return;
    // The shapes depend on the method, the role (for an F-transform, the node count), the context
    // and the cover index; a count of 0 draws no curves and no membership axis.
    const TLabelShapes shapes(files_.method, role, lo, hi, files_.coverIndex, kMaxDrawnNodes);
    if (shapes.Count() == 0)
        return;

    auto* membership = new QValueAxis;
    membership->setRange(0, 1.1);
    membership->setTitleText(tr("membership"));
    membership->setLabelFormat(QStringLiteral("%.1f"));
    ChartHistogram->addAxis(membership, Qt::AlignRight);
    // Curves cycle through three colours by index.
    const QColor colours[] = {QColor(0, 150, 0), QColor(200, 120, 0), QColor(150, 0, 150)};
    constexpr int samples = 240;
    // Only the context has labels: values outside it are not judged.
    const double first = std::max<double>(from, lo), last = std::min<double>(to, hi);
    for (int index = 0; index < shapes.Count(); ++index) {
        const QString& name = shapes.Names()[index];
        auto* line = new QLineSeries;
        line->setName(name);
        QPen pen(colours[index % 3]);
        pen.setWidthF(2);
        line->setPen(pen);
        QList<QPointF> points;
        points.reserve(samples + 1);
        for (int i = 0; i <= samples; ++i) {
            // 240 samples give 241 evenly spaced points from first to last inclusive.
            const double x = first + (last - first) * i / samples;
            points.append(QPointF(x, shapes.Membership(index, x)));
        }
        line->replace(points);
        ChartHistogram->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(membership);
        // One legend entry for a partition's nodes.
        if (files_.method != MiningMethod::Linguistic && index > 0)
            for (QLegendMarker* marker : ChartHistogram->legend()->markers(line))
                marker->setVisible(false);
        else if (files_.method != MiningMethod::Linguistic)
            line->setName(tr("partition nodes"));
        // shapeNames keeps each shape's own name, not the legend text.
        shapeNames.append(name);
    }
}

// Redraws only when both ends parse; otherwise CheckContext has already flagged the field.
void TFormAnalytic::EditLoChange()
{
    if (CheckContext())
        DrawHistogram();
}

void TFormAnalytic::EditHiChange()
{
    if (CheckContext())
        DrawHistogram();
}

// Only a field that parses updates lo or hi, so a bad field leaves its last good value in place.
bool TFormAnalytic::CheckContext()
{
    // A text that is no number is refused at its field, not taken as 0.
    float low = 0, high = 0;
    const bool lowOk = ParseNumber(EditLo->text(), low);
    const bool highOk = ParseNumber(EditHi->text(), high);
    if (lowOk)
        lo = low;
    if (highOk)
        hi = high;
    QString problem;
    if (!lowOk)
        problem = QStringLiteral("Low is not a number.");
    else if (!highOk)
        problem = QStringLiteral("High is not a number.");
    else if (lo > hi)
        problem = QStringLiteral("Low is above High.");
    // Dark text of its own: a dark palette's light text would not read on it.
    const QString bad = QStringLiteral("background: rgb(255, 215, 215); color: rgb(0, 0, 0);");
    // Low 5 with High 3 marks both fields; a High that is no number marks only High.
    EditLo->setStyleSheet(!lowOk || (highOk && lo > hi) ? bad : QString());
    EditHi->setStyleSheet(!highOk || (lowOk && lo > hi) ? bad : QString());
    lbContextError->setText(problem);
    BtnContextOK->setEnabled(problem.isEmpty());
    // Returns true even for Low above High, so the histogram is redrawn with the reversed context
    // while OK stays disabled.
    return lowOk && highOk;
}

void TFormAnalytic::CPrecHistoChange()
{
    // The spin box keeps the interval count within 2..kMaxIntervals, which binCounts needs.
    intervals = CPrecHisto->value();
    DrawHistogram();
}

void TFormAnalytic::CSpinEdit1Change()
{
    precision = CSpinEdit1->value();
    DrawHistogram();
}

void TFormAnalytic::CSpinEdit2Change()
{
    digits = CSpinEdit2->value();
    DrawHistogram();
}

void TFormAnalytic::EditVarNameChange()
{
    variableName = EditVarName->text();
}

// The role follows the list's index; for an F-transform, Antecedent takes the node count as the
// role and enables the node spin, and Succedent becomes -1.
void TFormAnalytic::CBVarTypeChange()
{
    role = CBVarType->currentIndex();
    if (files_.method == MiningMethod::FTransform) {
        if (role == 1) {
            CSpinNodes->setEnabled(true);
            role = CSpinNodes->value();
        } else if (role == 2) {
            role = -1;
        }
    }
    // The drawn shapes follow the role at once.
    DrawHistogram();
}

void TFormAnalytic::CSpinNodesChange()
{
    // The node count is itself the F-transform antecedent's role.
    role = CSpinNodes->value();
    // The partition drawn over the histogram follows the node count at once.
    DrawHistogram();
}

void TFormAnalytic::BtnContextOKClick()
{
    if (!BtnContextOK->isEnabled())
        return; // Return in a field with a refused context
    accept();
}

void TFormAnalytic::BtnContextCancelClick()
{
    reject();
}
