/*
 * Checks both readers of a variable-file line against one table. ReadVariableLineParts reports
 * each piece it can make out of a line, even a half-typed one, while ParseVariableLine accepts
 * only whole entries. For every accepted line, FormatVariableLine must give back the form "name:
 * role: [low, high]". That form drops the blanks of the input but keeps the ends as text, so
 * "0.000" stays "0.000".
 */
#include <QTest>

#include "dialogs/variable_line.h"

// The one reader of variable-file lines: what the context dialog takes from a
// line being typed, and which lines the editors accept as entries.
class VariableLineTest : public QObject {
    Q_OBJECT

private slots:
    void ReadsWhatALineHolds_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        // An absent optional is written as -100 for the role and as "-" for an end. The value_or
        // calls below map absent parts to these markers.
        QTest::addColumn<int>("role");    // -100: none
        QTest::addColumn<QString>("low"); // "-": none
        QTest::addColumn<QString>("high");
        QTest::addColumn<bool>("entry");
        QTest::newRow("entry") << "x: 1: [0.000, 10.5]"
                               << "x" << 1 << "0.000"
                               << "10.5" << true;
        QTest::newRow("no blanks") << "x:2:[-1,1]"
                                   << "x" << 2 << "-1"
                                   << "1" << true;
        // Blanks around a lone name are trimmed; without a role and ends the line is no entry.
        QTest::newRow("name only") << "  height "
                                   << "height" << -100 << "-"
                                   << "-" << false;
        QTest::newRow("role being typed") << "x: 1"
                                          << "x" << 1 << "-"
                                          << "-" << false;
        // A role that is not a whole number is left absent, yet the bracketed ends are still read.
        QTest::newRow("no whole role") << "x: a: [0, 1]"
                                       << "x" << -100 << "0"
                                       << "1" << false;
        QTest::newRow("ends not closed") << "x: 1: [0, 1"
                                         << "x" << 1 << "-"
                                         << "-" << false;
        // Brackets inside the name do not start the ends; only the part after the second colon
        // does.
        QTest::newRow("bracket in the name") << "a[1]: 0: [2, 3]"
                                             << "a[1]" << 0 << "2"
                                             << "3" << true;
        // An empty name still yields role and ends, but refuses the line as an entry.
        QTest::newRow("no name") << ": 1: [0, 1]"
                                 << "" << 1 << "0"
                                 << "1" << false;
        // With no second colon the role stays unread, and a colon inside the brackets stays part
        // of the low end's text.
        QTest::newRow("colon among the ends") << "x: 1 [0:1, 2]"
                                              << "x" << -100 << "0:1"
                                              << "2" << false;
    }
    void ReadsWhatALineHolds()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(bool, entry);
        // Both readers see the same line, so the row checks that they agree on name and role
        // whenever the line parses.
        const TVariableLineParts parts = ReadVariableLineParts(line);
        QCOMPARE(parts.name, name);
        QCOMPARE(parts.role.value_or(-100), role);
        QCOMPARE(parts.low.value_or(QStringLiteral("-")), low);
        QCOMPARE(parts.high.value_or(QStringLiteral("-")), high);
        const std::optional<TVariableLine> parsed = ParseVariableLine(line);
        QCOMPARE(parsed.has_value(), entry);
        if (parsed) {
            QCOMPARE(parsed->name, name);
            QCOMPARE(parsed->role, role);
            // The expected text is built from the table's own strings. This shows that formatting
            // keeps the ends' texts as read instead of reprinting numbers.
            QCOMPARE(FormatVariableLine(*parsed),
                     name + QStringLiteral(": ") + QString::number(role) + QStringLiteral(": [") +
                         low + QStringLiteral(", ") + high + QStringLiteral("]"));
        }
    }
};

// No widgets are involved, so no GUI application object is created.
QTEST_GUILESS_MAIN(VariableLineTest)
#include "variable_line_test.moc"
