# Writes the case folders of the end-to-end tests. Nothing here runs lingmine:
# every expected report and file is composed from values worked out by hand.
#
# data/small.dat uses only values whose descriptions are known on [0, 100]:
#   0 ze; 2 ex sm / ve sm / sm; 40 me; 50 vr bi / ml me / me;
#   100 ex bi / ve bi / bi   (ranges all / mlve / atomic).
# Its 11 records give 6 distinct rules (records 1, 2 and 5 differ only in the
# ignored z). Per distinct rule, a is its count, b the other records with its
# antecedent, c the other records with its succedent, d the rest (N = 11).
# For the atomic range 40 and 50 both read "me", which changes c and d.
# Implicational: a >= 0.2f * (a + b) (0.2f lies above 1/5) and a / N >= 0.005f.
# Reduction drops "ex sm | ex bi => vr bi" (same antecedent and atomic term
# as "... => ex bi", wider hedge: rank 28 against 12).
#
# The checked-in cases are this script's output: after changing it, run
#   python3 tests/e2e/write_cases.py && python3 tests/e2e/write_bad_cases.py &&
#   python3 tests/e2e/write_output_cases.py
# (from anywhere). ctest runs both into a scratch folder and compares
# (e2e_cases_match_their_generators), so a case edited by hand fails there.
# An argument names another folder to write the cases into.
import os
import sys
here = os.path.dirname(os.path.abspath(__file__))
base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'cases')
def case(name, args, status, stdout, expect=None, setup=None, stderr=None, absent=None):
    d = os.path.join(base, name)
    os.makedirs(d, exist_ok=True)
    open(os.path.join(d, 'args'), 'w').write(''.join(a + '\n' for a in args))
    open(os.path.join(d, 'status'), 'w').write('%d\n' % status)
    open(os.path.join(d, 'stdout'), 'w', newline='').write(stdout)
    if setup: open(os.path.join(d, 'setup'), 'w').write(setup)
    if stderr: open(os.path.join(d, 'stderr'), 'w').write(stderr)
    if absent: open(os.path.join(d, 'absent'), 'w').write(''.join(a + '\n' for a in absent))
    for fname, text in (expect or {}).items():
        p = os.path.join(d, 'expect', fname)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        open(p, 'w', newline='').write(text)

def lines(ls): return ''.join(l + '\n' for l in ls)

# labels of the values 0, 2, 40, 50, 100 per range (all, mlve, atomic)
LAB = {'all': {0: 'ze', 2: 'ex sm', 40: 'me', 50: 'vr bi', 100: 'ex bi'},
       'mlve': {0: 'ze', 2: 've sm', 40: 'me', 50: 'ml me', 100: 've bi'},
       'atomic': {0: 'ze', 2: 'sm', 40: 'me', 50: 'me', 100: 'bi'}}
# distinct rules of small.dat: (No., x, y, t)
DIST = [(1, 2, 100, 100), (3, 2, 100, 2), (4, 40, 40, 40), (7, 100, 0, 2), (8, 2, 100, 50), (9, 40, 40, 100)]
N = 11
# tables (a, b, c, d) derived by hand; c and d differ for atomic where 40 and 50 merge
TAB = {'all': [(3,3,1,4),(1,5,2,3),(2,1,0,8),(2,0,1,8),(2,4,0,5),(1,2,3,5)],
       'atomic': [(3,3,1,4),(1,5,2,3),(2,1,2,6),(2,0,1,8),(2,4,2,3),(1,2,3,5)]}
TAB['mlve'] = TAB['all']

def header(records, cols, ants, sucs, antlines, suclines, quant):
    h = ['Initializing ...', 'Number of data records: %d.' % records,
         'Number of variables in data file: %d.' % cols,
         'Number of antecedent variables in associations: %d.' % ants,
         'Number of succedent variables in associations: %d.' % sucs, '', 'Antecedent variables:']
    h += antlines + ['', 'Succedent variables:'] + suclines + ['']
    h += quant + ['']
    return h

SMALL_ANT = ['name: x, low: 0.000 (2.000), high: 100.000 (100.000)',
             'name: y, low: 0.000 (0.000), high: 100.000 (100.000)']
SMALL_SUC = ['name: t, low: 0.000 (2.000), high: 100.000 (100.000)']
IMPL = ['Quantifier type: implicational.', 'Parameters: r=0.0050, gamma=0.2000']
SYM = ['Quantifier type: symmetrical.', 'Parameter: r=0.0050']

def closing(found, tested):
    return ['', '', 'Found %d associations.' % found, '', 'Number of tested hypotheses: %d' % tested]

def small_report(rng, kind, reduction):
    out = header(N, 4, 2, 1, SMALL_ANT, SMALL_SUC, IMPL if kind == 'impl' else SYM)
    lab = LAB[rng]
    passed = []
    for (no, x, y, t), (a, b, c, d) in zip(DIST, TAB[rng]):
        if kind == 'impl':
            ok = a >= 0.20000000298023224 * (a + b) and a / N >= 0.004999999888241291
        else:
            ok = a * d >= b * c and a / N >= 0.004999999888241291
        if not ok: continue
        text = '%s | %s => %s' % (lab[x], lab[y], lab[t])
        passed.append((text, lab[x], lab[y], lab[t]))
        out.append('No. %4d:  %s' % (no, text))
        if kind == 'impl':
            out.append('           a=%-4d b=%-4d c=%-4d d=%-4d' % (a, b, 0, 0))
            out.append("           r'=%1.3f  gamma'=%1.3f" % (a / N, a / (a + b)))
        else:
            out.append('           a=%-4d b=%-4d c=%-4d d=%-4d' % (a, b, c, d))
            out.append("           r'=%1.3f" % (a / N))
    kept = passed
    if reduction:
        # same antecedent, same atomic term: the wider hedge goes (vr bi vs ex bi)
        kept = [p for p in passed if not (rng == 'all' and p[3] == 'vr bi')]
    out += closing(len(kept), 6)
    return lines(out), kept

def rb_text(comment, names_ants, name_suc, contexts, rules):
    t = ''
    if comment:
        t += '!COMMENT!\n%s\n!END_COMMENT!\n\n' % comment
    t += 'TypeOfDescription=linguistic\nInfMethod=Logical_Deduction\nDefuzzMethod=SimpDefuzzLingExpression\nUseFuzzyFilter=false\n\n'
    t += 'NumberOfAntecedentVariables=%d\nNumberOfSuccedentVariables=1\nNumberOfRules=%d\n\n' % (len(names_ants), len(rules))
    for i, n in enumerate(names_ants):
        t += 'AntVariable%d\n name=%s\n settings=linguistic\n context=<%s>\n discretization=301\n lingparams=0.05 0.304 0.4 0.94\nEnd_AntVariable%d\n\n' % (i + 1, n, contexts[n], i + 1)
    t += 'SucVariable1\n name=%s\n settings=linguistic\n context=<%s>\n discretization=301\n lingparams=0.05 0.304 0.4 0.94\nEnd_SucVariable1\n\n' % (name_suc, contexts[name_suc])
    t += 'RULES\n'
    for r in rules:
        t += ' ' + ' '.join('"%s"' % v for v in r[:-1]) + ' | "%s"\n' % r[-1]
    t += 'END_RULES\n'
    return t

SMALL_ROWS = [(2,100,0,100),(2,100,40,100),(2,100,0,2),(40,40,0,40),(2,100,2,100),(40,40,0,40),(100,0,0,2),(2,100,0,50),(40,40,0,100),(100,0,0,2),(2,100,0,50)]
C100 = {n: '0,100' for n in 'xyzt'}

for rng in ('all', 'mlve', 'atomic'):
    for kind, red, qname in (('impl', False, 'implicational'), ('impl', True, 'reduction'), ('sym', False, 'symmetrical')):
        report, kept = small_report(rng, kind, red)
        name = '%s-%s' % (qname, rng)
        args = ['small.dat', '--quantifier', qname, '--range', rng, '--quiet']
        expect = {}
        lab = LAB[rng]
        if rng == 'all' or (rng == 'atomic' and kind == 'impl' and not red):
            # the data rule base and its projection
            expect['small.rb'] = rb_text('Ahoj', ['x', 'y', 'z'], 't', C100,
                                         [(lab[a], lab[b], lab[c], lab[d]) for a, b, c, d in SMALL_ROWS])
            expect['small2.rb'] = rb_text('Ahoj', ['x', 'y'], 't', C100,
                                          [(lab[a], lab[b], lab[d]) for a, b, c, d in SMALL_ROWS])
        if rng == 'all':
            args += ['-o', 'found-assoc.rb']
            if kind == 'impl':
                desc = 'method: linguistic, quantifier: implicational, ' + ('with reduction, ' if red else '') + 'r=0.0050, gamma=0.2000'
            else:
                desc = 'method: linguistic, quantifier: symmetrical, r=0.0050'
            desc += '\nDataFile: @DIR@/small.dat\nVarfile: @DIR@/small.var'
            expect['found-assoc.rb'] = rb_text(desc, ['x', 'y'], 't', C100, [(p[1], p[2], p[3]) for p in kept])
        if rng == 'all' and kind == 'impl' and not red:
            args += ['--info', 'report.inf']
            expect['report.inf'] = report.replace('\n', '\r\n')
        case(name, args, 0, report, expect)

# symmetric context
sym_report = header(6, 2, 1, 1, ['name: a, low: -10.000 (-10.000), high: 5.000 (10.000)'],
                    ['name: b, low: 0.000 (2.000), high: 100.000 (100.000)'], IMPL)
SYMD = [(1, '-ex bi', 'ex bi', 2, 1), (2, 'ex bi', 'ex bi', 1, 0), (4, 'ze', 'ex sm', 1, 0),
        (5, '-ex sm', 'ex sm', 1, 0), (6, '-ex bi', 'ex sm', 1, 2)]
for no, x, t, a, b in SYMD:
    sym_report += ['No. %4d:  %s => %s' % (no, x, t), '           a=%-4d b=%-4d c=%-4d d=%-4d' % (a, b, 0, 0),
                   "           r'=%1.3f  gamma'=%1.3f" % (a / 6, a / (a + b))]
sym_report += closing(5, 5)
sym_rows = [('-ex bi', 'ex bi'), ('ex bi', 'ex bi'), ('-ex bi', 'ex bi'), ('ze', 'ex sm'), ('-ex sm', 'ex sm'), ('-ex bi', 'ex sm')]
case('symmetric-context', ['sym.dat', '--quiet'], 0, lines(sym_report),
     {'sym.rb': rb_text('Ahoj', ['a'], 'b', {'a': '-10,10', 'b': '0,100'}, sym_rows),
      'sym2.rb': rb_text('Ahoj', ['a'], 'b', {'a': '-10,10', 'b': '0,100'}, sym_rows)})

# nothing passes r = 1: the files are still written, no associations file
none = header(N, 4, 2, 1, SMALL_ANT, SMALL_SUC, ['Quantifier type: implicational.', 'Parameters: r=1.0000, gamma=0.2000']) + closing(0, 6)
case('none-found', ['small.dat', '-r', '1', '-o', 'none-assoc.rb', '--quiet'], 0, lines(none),
     {'small.rb': rb_text('Ahoj', ['x', 'y', 'z'], 't', C100, [(LAB['all'][a], LAB['all'][b], LAB['all'][c], LAB['all'][d]) for a, b, c, d in SMALL_ROWS])},
     stderr='no associations found', absent=['none-assoc.rb'])

# the checks of the run: one line, no closing lines, exit 1, no rule base files
def fail(name, args, report_lines, setup=None, absent=('small.rb', 'small2.rb')):
    case(name, args + ['--quiet'], 1, lines(['Initializing ...'] + report_lines), setup=setup, absent=list(absent))
fail('fail-no-file-selected', [''], ['No file selected.'])
fail('fail-file-missing', ['missing.dat', 'small.var'], ['File does not exists.'], absent=['missing.var'])
fail('fail-wrong-r', ['small.dat', '-r', '0'], ['Wrong r parameter'])
fail('fail-wrong-gamma', ['small.dat', '-g', '1.5'], ['Wrong gamma parameter'])
fail('fail-wrong-both', ['small.dat', '-r', 'x', '-g', ''], ['Wrong r parameter', 'Wrong gamma parameter'])
fail('fail-open-data', ['huge.dat', 'small.var'], ['Error opening file with data.'],
     setup='truncate -s 3G huge.dat\n', absent=['huge.rb'])
fail('fail-read-data', ['bad.dat', 'small.var'], ['Error reading data'], absent=['bad.rb'])
fail('fail-read-variables', ['small.dat', 'nosuccedent.var'], ['Error reading variables.'])
fail('fail-identical-values', ['constant.dat'], ['All values are identical in some column.'], absent=['constant.rb'])

# usage errors: exit 2, nothing on stdout
case('usage-unknown-option', ['small.dat', '--bogus'], 2, '', stderr='--bogus', absent=['small.rb'])
case('usage-bad-quantifier', ['small.dat', '--quantifier', 'maybe'], 2, '', stderr='maybe', absent=['small.rb'])
case('usage-no-data', ['--quiet'], 2, '', stderr='DATA', absent=['small.rb'])

# a missing variable file is written with the default roles and the data ranges
dflt = header(3, 2, 1, 1, ['name: p, low: 0.000 (0.000), high: 100.000 (100.000)'],
              ['name: q, low: 0.000 (0.000), high: 100.000 (100.000)'], IMPL)
for no, p, q, a, b in ((1, 'ze', 'ze', 1, 1), (2, 'ex bi', 'ex bi', 1, 0), (3, 'ze', 'ex bi', 1, 1)):
    dflt += ['No. %4d:  %s => %s' % (no, p, q), '           a=%-4d b=%-4d c=%-4d d=%-4d' % (a, b, 0, 0),
             "           r'=%1.3f  gamma'=%1.3f" % (a / 3, a / (a + b))]
dflt += closing(3, 3)
case('default-variables', ['fresh.dat', '--quiet'], 0, lines(dflt),
     {'fresh.var': 'p: 1: [0.000, 100.000]\nq: 2: [0.000, 100.000]\n'},
     setup="printf 'p q\\n0 0\\n100 100\\n0 100\\n' > fresh.dat\n", stderr='default variable file')

# a requested save that fails: the report stands, exit 1, nothing half-written
impl_all, _ = small_report('all', 'impl', False)
case('fail-save-assoc', ['small.dat', '-o', 'no-such-folder/found.rb', '--quiet'], 1, impl_all,
     stderr='cannot save the associations', absent=['no-such-folder'])
case('fail-save-info', ['small.dat', '--info', 'no-such-folder/report.inf', '--quiet'], 1, impl_all,
     stderr='cannot save the report', absent=['no-such-folder'])

# the checks of the F-transform branch, and its parameter fields
fail('fail-ft-wrong-both', ['small.dat', 'ft-badrole.var', '-r', '1.5', '-g', '0'],
     ['Wrong r parameter', 'Wrong gamma parameter'])
fail('fail-ft-bad-value', ['small.dat', 'ft-badrole.var'], ['Bad value in .var file.'])
fail('fail-ft-read-variables', ['small.dat', 'ft-short.var'], ['Error reading variables.'])
fail('fail-ft-no-succedent', ['small.dat', 'ft-nosuccedent.var', '--method', 'ftransform'],
     ['No succedent variable in .var file.'])
fail('fail-ft-two-succedents', ['small.dat', 'ft-twosuccedents.var'],
     ['Too many succedent variables in .var file.'])
fail('fail-ft-no-antecedent', ['small.dat', 'ft-noantecedent.var'], ['No variables selected.'])
fail('fail-ft-identical-values', ['constant.dat', 'constant-ft2.var'],
     ['All values are identical in some column.'], absent=['constant.rb'])
