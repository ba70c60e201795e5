# Writes the end-to-end cases of bad input (folders cases/bad-*): damaged,
# odd or oversized data and variable files, unusable paths and saves that
# cannot be made. Each case states the report and the exit status lingmine
# must give, and files that must stay as they were (written by the case's
# setup, expected unchanged) or must not appear. Large inputs are made by
# the setup at test time; nothing big is checked in.
#
# Nothing here runs lingmine. Reports of runs that complete are composed from
# the values of data/small.dat, whose descriptions on the context [0, 100]
# are known (0 ze, 2 ex sm, 40 me, 50 vr bi, 100 ex bi; see write_cases.py),
# by the counting rule of the implicational quantifier: distinct projected
# rules in order of their first record (numbered by it), a = its records,
# b = other records with its antecedent; kept when a >= 0.2f * (a + b) and
# a / N >= 0.005f.
#
# Run it from anywhere, after write_cases.py (whose output it reads):
#   python3 tests/e2e/write_bad_cases.py [FOLDER]
# ctest checks that the checked-in cases are exactly this output.
import os
import sys

from case_files import as_bytes, case_writer

here = os.path.dirname(os.path.abspath(__file__))
base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'cases')
case = case_writer(base, 'bad-')


def lines(ls):
    return b''.join(as_bytes(l) + b'\n' for l in ls)


# ---------------------------------------------------------------------------
# Reports of completed Linguistic runs

LABEL = {0: 'ze', 2: 'ex sm', 40: 'me', 50: 'vr bi', 100: 'ex bi'}
R_F = 0.004999999888241291      # 0.005 as a float
GAMMA_F = 0.20000000298023224   # 0.2 as a float

SMALL_NAMES = ['x', 'y', 'z', 't']
SMALL_ROWS = [(2, 100, 0, 100), (2, 100, 40, 100), (2, 100, 0, 2), (40, 40, 0, 40),
              (2, 100, 2, 100), (40, 40, 0, 40), (100, 0, 0, 2), (2, 100, 0, 50),
              (40, 40, 0, 100), (100, 0, 0, 2), (2, 100, 0, 50)]
SMALL_ROLES = [1, 1, 0, 2]


def report(names, rows, roles, contexts, r_text='0.0050'):
    """The report of an implicational run with one succedent; every value of
    an antecedent or succedent column must be one of LABEL's keys."""
    n = len(rows)
    ants = [c for c, role in enumerate(roles) if role == 1]
    sucs = [c for c, role in enumerate(roles) if role == 2]
    assert len(sucs) == 1

    def var_line(c):
        column = [row[c] for row in rows]
        return 'name: %s, low: %.3f (%.3f), high: %.3f (%.3f)' % (
            names[c], contexts[c][0], min(column), contexts[c][1], max(column))
    out = ['Initializing ...', 'Number of data records: %d.' % n,
           'Number of variables in data file: %d.' % len(names),
           'Number of antecedent variables in associations: %d.' % len(ants),
           'Number of succedent variables in associations: %d.' % len(sucs), '',
           'Antecedent variables:'] + [var_line(c) for c in ants]
    out += ['', 'Succedent variables:'] + [var_line(c) for c in sucs] + ['']
    out += ['Quantifier type: implicational.', 'Parameters: r=%s, gamma=0.2000' % r_text, '']
    r_value = float(r_text)
    r_f = R_F if r_text == '0.0050' else r_value
    keys = [(tuple(LABEL[row[c]] for c in ants), LABEL[row[sucs[0]]]) for row in rows]
    first = {}
    for k, key in enumerate(keys):
        first.setdefault(key, k)
    found = 0
    for key, k in first.items():
        a = keys.count(key)
        b = sum(1 for other in keys if other[0] == key[0]) - a
        if not (a >= GAMMA_F * (a + b) and a / n >= r_f):
            continue
        found += 1
        out.append('No. %4d:  %s => %s' % (k + 1, ' | '.join(key[0]), key[1]))
        out.append('           a=%-4d b=%-4d c=%-4d d=%-4d' % (a, b, 0, 0))
        out.append("           r'=%1.3f  gamma'=%1.3f" % (a / n, a / (a + b)))
    out += ['', '', 'Found %d associations.' % found, '', 'Number of tested hypotheses: %d' % len(first)]
    return lines(out)


C100 = [(0, 100)] * 4
SMALL_REPORT = report(SMALL_NAMES, SMALL_ROWS, SMALL_ROLES, C100)
SMALL_VAR = 'x: 1: [0.000, 100.000]\ny: 1: [0.000, 100.000]\nz: 0: [0.000, 100.000]\nt: 2: [0.000, 100.000]\n'


def failed(*report_lines):
    return lines(['Initializing ...'] + list(report_lines))


def data_text(names, rows):
    return ' '.join(names) + '\n' + ''.join(' '.join(str(v) for v in row) + '\n' for row in rows)


def write_file(name, content):
    """A setup line that writes content (bytes) to name, byte for byte."""
    return "printf '%s' > %s\n" % (''.join('\\%03o' % b for b in as_bytes(content)), name)


# ---------------------------------------------------------------------------
# Data files that cannot be read or are malformed: one line, exit 1, no
# rule base files.

OPEN = 'Error opening file with data.'
READ = 'Error reading data'
header = 'x y z t\n'
rec = '2 100 0 100\n'
bad_data = [
    # name, content of d.dat, line
    ('data-empty', b'', READ),
    ('data-blanks-only', b'  \t\n\n \r\n', READ),
    ('data-comments-only', b'# one\n#two\n\n', READ),
    ('data-names-only', header, READ),
    ('data-names-and-comments-only', '#c\n' + header + '# no records\n\n  \n', READ),
    ('data-names-begin-with-number', '1x y z t\n' + rec, READ),
    ('data-nul-byte', header + rec + '3 4\x00 5 6\n', OPEN),
    ('data-binary', bytes(range(1, 256)) * 4, READ),
    ('data-ragged-record', header + rec + '1 2 3\n' + rec, READ),
    ('data-truncated-record', header + rec + '5 6 7', READ),
    ('data-truncated-number', header + rec + '5 6 7 8e', READ),
    ('data-truncated-sign', header + rec + '5 6 7 -', READ),
    ('data-value-nan', header + rec + 'nan 1 2 3\n', READ),
    ('data-value-inf', header + rec + '1 inf 2 3\n', READ),
    ('data-value-minus-inf', header + rec + '1 2 -inf 3\n', READ),
    ('data-value-1e999', header + rec + '1 2 3 1e999\n', READ),
    ('data-value-beyond-float', header + rec + '1 2 3 -3.5e38\n', READ),
    ('data-value-hex', header + rec + '0x10 2 3 4\n', READ),
    ('data-value-comma', header + rec + '1,5 2 3 4\n', READ),
    ('data-value-with-unit', header + rec + '1 2kg 3 4\n', READ),
    ('data-name-100', 'b' * 100 + ' y z t\n' + rec, READ),
    ('data-name-1000', 'x y ' + 'c' * 1000 + ' t\n' + rec, READ),
]
for name, content, line in bad_data:
    case(name, ['d.dat', 'small.var', '--quiet'], 1, failed(line),
         setup=write_file('d.dat', content), absent=['d.rb', 'd2.rb'])

# Generated at test time: a names line with one name of three megabytes.
case('data-name-megabytes', ['d.dat', 'small.var', '--quiet'], 1, failed(READ),
     setup="{ printf 'x y z '; head -c 3000000 /dev/zero | tr '\\0' t; printf '\\n2 100 0 100\\n'; } > d.dat\n",
     absent=['d.rb', 'd2.rb'])

# Exactly 2 GiB (sparse): positions and counts are ints, so the file is
# refused before anything is read; a rule base left by an earlier run stays.
case('data-2gib', ['d.dat', 'small.var', '--quiet'], 1, failed(OPEN),
     setup="printf 'x y z t\\n2 100 0 100\\n' > d.dat\ntruncate -s 2G d.dat\n"
           "printf 'earlier\\n' > d.rb\nprintf 'earlier 2\\n' > d2.rb\n",
     expect={'d.rb': 'earlier\n', 'd2.rb': 'earlier 2\n'})

# A bad data file and no variable file: no default variable file is written.
case('data-names-only-default-vars', ['d.dat', '--quiet'], 1, failed(READ),
     setup=write_file('d.dat', header), stderr='could not write a default variable file',
     absent=['d.var', 'd.rb'])
case('data-name-100-default-vars', ['d.dat', '--quiet'], 1, failed(READ),
     setup=write_file('d.dat', 'a' * 100 + ' b\n1 2\n3 4\n'),
     stderr='could not write a default variable file', absent=['d.var', 'd.rb'])

# Paths that are no data file.
case('data-directory', ['d.dat', 'small.var', '--quiet'], 1, failed('File does not exists.'),
     setup='mkdir d.dat\n', absent=['d.rb'])
case('data-named-pipe', ['d.dat', 'small.var', '--quiet'], 1, failed('File does not exists.'),
     setup='mkfifo d.dat\n', absent=['d.rb'])
case('data-dangling-link', ['d.dat', 'small.var', '--quiet'], 1, failed('File does not exists.'),
     setup='ln -s nowhere.dat d.dat\n', absent=['d.rb', 'd.var'])
case('data-through-file', ['small.dat/d.dat', 'small.var', '--quiet'], 1,
     failed('File does not exists.'))

# ---------------------------------------------------------------------------
# Data files that are odd but valid: the run completes.

# Values beyond the names are ignored, also three megabytes of them.
EXTRA_ROWS = [row + (7, 8, 9) for row in SMALL_ROWS]
case('data-extra-values', ['d.dat', 'small.var', '--quiet'], 0, SMALL_REPORT,
     setup=write_file('d.dat', data_text(SMALL_NAMES, EXTRA_ROWS)))
case('data-line-megabytes', ['d.dat', 'small.var', '--quiet'], 0, SMALL_REPORT,
     setup="{ printf 'x y z t\\n2 100 0 100'; yes ' 7' | head -n 1500000 | tr -d '\\n'; printf '\\n'; "
           "tail -n +4 small.dat; } > d.dat\n")
case('data-comment-megabytes', ['d.dat', 'small.var', '--quiet'], 0, SMALL_REPORT,
     setup="{ printf '#'; head -c 3000000 /dev/zero | tr '\\0' c; printf '\\n'; "
           "tail -n +2 small.dat | sed 's/^2 100 0 50/#\\n&/'; } > d.dat\n")

# Names of 99 bytes and names that are no UTF-8 are kept byte for byte, in
# the report and in the default variable file.
name99 = 'n' * 99
case('data-name-99', ['d.dat', '--quiet'], 0,
     report([name99, 'y'], [(0, 0), (100, 100), (0, 100)], [1, 2], [(0, 100)] * 2),
     setup=write_file('d.dat', name99 + ' y\n0 0\n100 100\n0 100\n'),
     expect={'d.var': name99 + ': 1: [0.000, 100.000]\ny: 2: [0.000, 100.000]\n'})
latin = [b'caf\xe9', b'\xff\xfe']
case('data-names-not-utf8', ['d.dat', '--quiet'], 0,
     report(['@0@', '@1@'], [(0, 0), (100, 100), (0, 100)], [1, 2], [(0, 100)] * 2)
     .replace(b'@0@', latin[0]).replace(b'@1@', latin[1]),
     setup=write_file('d.dat', b'caf\xe9 \xff\xfe\n0 0\n100 100\n0 100\n'),
     expect={'d.var': b'caf\xe9: 1: [0.000, 100.000]\n\xff\xfe: 2: [0.000, 100.000]\n'})
# "nan" and "inf" are names, not numbers, on the names line.
case('data-names-nan-inf', ['d.dat', 'small.var', '--quiet'], 0,
     report(['nan', 'inf', 'z', 't'], SMALL_ROWS, SMALL_ROLES, C100),
     setup=write_file('d.dat', data_text(['nan', 'inf', 'z', 't'], SMALL_ROWS)))

# Ten thousand columns, generated at test time: only three take part; every
# column has the context [0, 100] from the variable file.
WIDE = 10000


def wide_value(r, c):
    if c == 0 or c == 1:
        return SMALL_ROWS[r][c]
    if c == WIDE - 1:
        return SMALL_ROWS[r][3]
    return (0, 2, 40, 50, 100)[(r + c) % 5]


wide_names = ['c%d' % c for c in range(WIDE)]
wide_rows = [tuple(wide_value(r, c) for c in range(WIDE)) for r in range(len(SMALL_ROWS))]
wide_roles = [1, 1] + [0] * (WIDE - 3) + [2]
wide_setup = (
    "awk 'BEGIN { n = %d; split(\"0 2 40 50 100\", v, \" \");\n"
    "  split(\"2 2 2 40 2 40 100 2 40 100 2\", x, \" \"); split(\"100 100 100 40 100 40 0 100 40 0 100\", y, \" \");\n"
    "  split(\"100 100 2 40 100 40 2 50 100 2 50\", t, \" \");\n"
    "  s = \"c0\"; for (c = 1; c < n; c++) s = s \" c\" c; print s;\n"
    "  for (r = 0; r < 11; r++) { s = x[r + 1] \" \" y[r + 1];\n"
    "    for (c = 2; c < n - 1; c++) s = s \" \" v[(r + c) %% 5 + 1]; print s \" \" t[r + 1] } }' > wide.dat\n"
    "awk 'BEGIN { n = %d; for (c = 0; c < n; c++) printf \"c%%d: %%d: [0.000, 100.000]\\n\", c,\n"
    "  (c < 2 ? 1 : (c == n - 1 ? 2 : 0)) }' > wide.var\n") % (WIDE, WIDE)
assert [r[0] for r in SMALL_ROWS] == [2, 2, 2, 40, 2, 40, 100, 2, 40, 100, 2]
assert [r[1] for r in SMALL_ROWS] == [100, 100, 100, 40, 100, 40, 0, 100, 40, 0, 100]
assert [r[3] for r in SMALL_ROWS] == [100, 100, 2, 40, 100, 40, 2, 50, 100, 2, 50]
case('data-10000-columns', ['wide.dat', 'wide.var', '--quiet'], 0,
     report(wide_names, wide_rows, wide_roles, [(0, 100)] * WIDE), setup=wide_setup)

# ---------------------------------------------------------------------------
# Variable files

VARS = 'Error reading variables.'
SMALL_RB_OLD = {'small.rb': 'earlier\n', 'small2.rb': 'earlier 2\n'}
keep_rb = "printf 'earlier\\n' > small.rb\nprintf 'earlier 2\\n' > small2.rb\n"


def var_lines(*entries):
    return ''.join(e + '\n' for e in entries)


X, Y, Z, T = ('x: 1: [0.000, 100.000]', 'y: 1: [0.000, 100.000]', 'z: 0: [0.000, 100.000]',
              't: 2: [0.000, 100.000]')
bad_vars = [
    # name, content of v.var, the one report line (the run fails at it)
    ('vars-empty', '', VARS),
    ('vars-missing-line', var_lines(X, Y, T), VARS),
    ('vars-empty-line-between', var_lines(X, '', Y, Z, T), VARS),
    ('vars-no-role', var_lines(X, 'y: [0.000, 100.000]', Z, T), VARS),
    ('vars-role-not-a-number', var_lines(X, 'y: one: [0.000, 100.000]', Z, T), VARS),
    ('vars-role-fraction', var_lines(X, 'y: 1.5: [0.000, 100.000]', Z, T), VARS),
    ('vars-role-overflow', var_lines('x: 99999999999: [0.000, 100.000]', Y, Z, T), VARS),
    ('vars-no-succedent', var_lines(X, Y, Z, 't: 7: [0.000, 100.000]'), VARS),
    ('vars-no-antecedent', var_lines('x: 0: [0.000, 100.000]', 'y: 3: [0.000, 100.000]', Z, T),
     VARS),
    ('vars-nul-byte', var_lines(X, Y, Z, T) + '\x00', VARS),
    ('vars-binary', bytes(range(1, 256)) * 2, VARS),
    # every column takes part in the universe, the ignored ones too
    ('vars-context-equal', var_lines(X, Y, 'z: 0: [5.000, 5.000]', T),
     'All values are identical in some column.'),
    ('vars-context-zero', var_lines(X, Y, 'z: 0: [0, 0]', T),
     'All values are identical in some column.'),
]
for name, content, line in bad_vars:
    case(name, ['small.dat', 'v.var', '--quiet'], 1, failed(line), setup=write_file('v.var', content) + keep_rb,
         expect=SMALL_RB_OLD)

# Odd but usable variable files: the report of small.dat with its own roles
# and contexts (contexts of the ignored z only reach the data rule base).
good_vars = [
    ('vars-extra-lines', var_lines(X, Y, Z, T, 'u: 2: [1, 2]', 'garbage'), SMALL_ROLES),
    ('vars-crlf', var_lines(X, Y, Z, T).replace('\n', '\r\n'), SMALL_ROLES),
    ('vars-no-final-line-end', var_lines(X, Y, Z, T)[:-1], SMALL_ROLES),
    ('vars-role-out-of-range', var_lines(X, Y, 'z: 7: [0, 100]', T), SMALL_ROLES),
    ('vars-role-negative', var_lines(X, Y, 'z: -3: [0, 100]', T), SMALL_ROLES),
    ('vars-context-missing', var_lines(X, Y, 'z: 0: []', T), SMALL_ROLES),
    ('vars-context-malformed', var_lines(X, Y, 'z: 0: (1; 2)', T), SMALL_ROLES),
    ('vars-context-nan-inf', var_lines(X, Y, 'z: 0: [nan, inf]', T), SMALL_ROLES),
    ('vars-context-1e999', var_lines(X, Y, 'z: 0: [0, 1e999]', T), SMALL_ROLES),
    ('vars-context-reversed', var_lines(X, Y, 'z: 0: [100, 0]', T), SMALL_ROLES),
    ('vars-context-huge', var_lines(X, Y, 'z: 0: [-3e38, 3e38]', T), SMALL_ROLES),
    ('vars-context-tiny', var_lines(X, Y, 'z: 0: [1e-40, 2e-40]', T), SMALL_ROLES),
    # lines are taken by position, whatever their names say
    ('vars-reordered', var_lines('t: 2: [0.000, 100.000]', 'z: 0: [0.000, 100.000]',
                                 'y: 1: [0.000, 100.000]', 'x: 1: [0.000, 100.000]'), [2, 0, 1, 1]),
]
# ... and a line that names another column is warned of on standard error.
moved_warning = {'vars-reordered': 'lingmine: warning: line 1 of the variable file names "t" '
                                   'where column 1 of the data is "x"; variables are matched by '
                                   'position\n'}
for name, content, roles in good_vars:
    case(name, ['small.dat', 'v.var', '--quiet'], 0, report(SMALL_NAMES, SMALL_ROWS, roles, C100),
         setup=write_file('v.var', content), stderr=moved_warning.get(name))

# Paths that are no variable file: what exists there is never written into,
# a path through a file cannot be written; reading gives the check's line (a
# named pipe must not hang the run) and the reason on standard error.
for name, setup, stderr in (
        ('vars-directory', 'mkdir v.var\n',
         'lingmine: the variable file v.var cannot be used: it is a folder'),
        ('vars-named-pipe', 'mkfifo v.var\n',
         'lingmine: the variable file v.var cannot be used: it is no regular file'),
        ('vars-through-file', None, 'could not write a default variable file')):
    path = 'small.dat/v.var' if setup is None else 'v.var'
    case(name, ['small.dat', path, '--quiet'], 1, failed(VARS), setup=(setup or '') + keep_rb,
         stderr=stderr, expect=SMALL_RB_OLD)

# F-transform variable files
GRID = 'Too many partition nodes: the grid of cells does not fit in memory.'
bad_ft = [
    ('ft-nodes-max', var_lines('x: 2147483647: [0, 100]', 'y: 0: [0, 100]', 'z: 0: [0, 100]',
                               't: -1: [0, 100]'), GRID),
    ('ft-grid-overflow', var_lines('x: 65536: [0, 100]', 'y: 65536: [0, 100]', 'z: 0: [0, 100]',
                                   't: -1: [0, 100]'), GRID),
    ('ft-role-overflow', var_lines('x: -99999999999: [0, 100]', 'y: 0: [0, 100]',
                                   'z: 0: [0, 100]', 't: -1: [0, 100]'), VARS),
    ('ft-role-below-minus-one', var_lines('x: 3: [0, 100]', 'y: -7: [0, 100]', 'z: 0: [0, 100]',
                                          't: -1: [0, 100]'), 'Bad value in .var file.'),
    ('ft-succedent-context-equal', var_lines('x: 3: [0, 100]', 'y: 0: [0, 100]', 'z: 0: [0, 100]',
                                             't: -1: [7, 7]'),
     'All values are identical in some column.'),
]
for name, content, line in bad_ft:
    case(name, ['small.dat', 'v.var', '--method', 'ftransform', '--quiet'], 1, failed(line),
         setup=write_file('v.var', content))

# ---------------------------------------------------------------------------
# Saves and the files of earlier runs

# Save targets that cannot be written, even by root: a folder, a path through
# a regular file, a folder of the kernel's. The report stands, exit 1, and
# what was there stays.
case('save-assoc-onto-folder', ['small.dat', '-o', 'out.rb', '--quiet'], 1, SMALL_REPORT,
     setup="mkdir out.rb\nprintf 'mine\\n' > out.rb/keep\n",
     stderr='cannot save the associations', expect={'out.rb/keep': 'mine\n'})
case('save-assoc-through-file', ['small.dat', '-o', 'plain/found.rb', '--quiet'], 1, SMALL_REPORT,
     setup="printf 'mine\\n' > plain\n", stderr='cannot save the associations',
     expect={'plain': 'mine\n'})
case('save-assoc-kernel-folder', ['small.dat', '-o', '/proc/lingmine-found.rb', '--quiet'], 1,
     SMALL_REPORT, stderr='cannot save the associations')
case('save-info-onto-folder', ['small.dat', '--info', 'out.inf', '--quiet'], 1, SMALL_REPORT,
     setup="mkdir out.inf\nprintf 'mine\\n' > out.inf/keep\n",
     stderr='cannot save the report', expect={'out.inf/keep': 'mine\n'})
case('save-info-kernel-folder', ['small.dat', '--info', '/proc/lingmine-report.inf', '--quiet'], 1,
     SMALL_REPORT, stderr='cannot save the report')
# Both saves fail; the found associations and the report of an earlier run
# saved elsewhere are not touched.
case('save-both-fail', ['small.dat', '-o', 'plain/found.rb', '--info', 'plain/report.inf', '--quiet'],
     1, SMALL_REPORT, setup="printf 'mine\\n' > plain\nprintf 'old found\\n' > found.rb\n"
                            "printf 'old report\\r\\n' > report.inf\n",
     stderr='cannot save the report',
     expect={'plain': 'mine\n', 'found.rb': 'old found\n', 'report.inf': 'old report\r\n'})

# The data rule base's name is taken by a folder: it cannot be written, which
# is not reported; the run completes and the folder keeps what it held.
case('rb-name-is-folder', ['small.dat', '--quiet'], 0, SMALL_REPORT,
     setup="mkdir small.rb\nprintf 'mine\\n' > small.rb/keep\n", expect={'small.rb/keep': 'mine\n'})

# A run that ends at a check saves no associations: an earlier associations
# file and the rule bases stay as they were.
case('check-keeps-files', ['small.dat', 'nosuccedent.var', '-o', 'found.rb', '--quiet'], 1,
     failed(VARS), setup=keep_rb + "printf 'old found\\n' > found.rb\n",
     expect=dict(SMALL_RB_OLD, **{'found.rb': 'old found\n'}))
case('open-data-keeps-files', ['huge.dat', 'small.var', '-o', 'found.rb', '--quiet'], 1, failed(OPEN),
     setup="truncate -s 3G huge.dat\nprintf 'old\\n' > huge.rb\nprintf 'old found\\n' > found.rb\n",
     expect={'huge.rb': 'old\n', 'found.rb': 'old found\n'})
# A usage error runs nothing and saves nothing.
case('usage-keeps-files', ['small.dat', '--range', 'most', '-o', 'found.rb', '--info', 'report.inf'], 2,
     b'', setup=keep_rb + "printf 'old found\\n' > found.rb\nprintf 'old report\\r\\n' > report.inf\n",
     stderr='most',
     expect=dict(SMALL_RB_OLD, **{'found.rb': 'old found\n', 'report.inf': 'old report\r\n'}))
# No association found: the requested file is not written, an earlier one
# stays.
none = report(SMALL_NAMES, SMALL_ROWS, SMALL_ROLES, C100, r_text='1.0000')
case('none-found-keeps-assoc', ['small.dat', '-r', '1', '-o', 'found.rb', '--quiet'], 0, none,
     setup="printf 'old found\\n' > found.rb\n", stderr='no associations found',
     expect={'found.rb': 'old found\n'})

# A save through a symbolic link replaces the file it points to and keeps the
# link (the expected texts are those of the plain saves of the same run).
with open(os.path.join(base, 'implicational-all', 'expect', 'found-assoc.rb'), 'rb') as f:
    SMALL_ASSOC = f.read()
with open(os.path.join(base, 'implicational-all', 'expect', 'report.inf'), 'rb') as f:
    SMALL_INFO = f.read()
case('save-through-links', ['small.dat', '-o', 'found.rb', '--info', 'report.inf', '--quiet'], 0,
     SMALL_REPORT, setup="mkdir kept\nprintf 'old\\n' > kept/real.rb\nln -s kept/real.rb found.rb\n"
                         "printf 'old\\r\\n' > kept/real.inf\nln -s kept/real.inf report.inf\n"
                         "test -L found.rb && test -L report.inf\n",
     expect={'kept/real.rb': SMALL_ASSOC, 'kept/real.inf': SMALL_INFO})

# The rule bases beside the data file never replace the data or the variable
# file, whatever they are called: a data file "d.rb" would be its own rule
# base, a variable file "v2.rb" the projection of the data "v.dat".
with open(os.path.join(here, 'data', 'small.dat'), 'rb') as f:
    SMALL_DAT = f.read()
case('data-named-rb', ['d.rb', 'small.var', '--quiet'], 0, SMALL_REPORT,
     setup='cp small.dat d.rb\n', expect={'d.rb': SMALL_DAT})
case('vars-named-2rb', ['v.dat', 'v2.rb', '--quiet'], 0, SMALL_REPORT,
     setup='cp small.dat v.dat\ncp small.var v2.rb\n', expect={'v2.rb': SMALL_VAR})
case('rb-linked-to-data', ['small.dat', '--quiet'], 0, SMALL_REPORT,
     setup='ln -s small.dat small.rb\n', expect={'small.dat': SMALL_DAT})

# Ten million columns (a 40 MB file, made at test time): the rule bases of a
# Linguistic run would need hundreds of gigabytes; the run refuses at once
# instead of being killed by the system.
case('data-too-wide', ['d.dat', 'small.var', '--quiet'], 1,
     failed('Too many columns or records: the data does not fit in memory.'),
     setup="{ yes a | head -n 10000000 | tr '\\n' ' '; printf '\\n';\n"
           "  yes 0 | head -n 10000000 | tr '\\n' ' '; printf '\\n'; } > d.dat\n",
     absent=['d.rb', 'd2.rb'])
