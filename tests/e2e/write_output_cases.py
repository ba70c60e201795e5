# Writes the end-to-end cases of outputs (folders cases/out-*): an output path
# is the user's intent (devices, pipes and links are written through, never
# replaced), inputs are never overwritten, standard output is checked like any
# output, signals and size limits end a run cleanly, and a byte order mark is
# no part of a name. The expected reports and files are those of the cases
# write_cases.py and write_bad_cases.py compose for data/small.dat, read back
# from the folder they were written to.
#
# Run it from anywhere, after the other two generators:
#   python3 tests/e2e/write_output_cases.py [FOLDER]
import os
import sys

from case_files import as_bytes, case_writer, read

here = os.path.dirname(os.path.abspath(__file__))
base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'cases')
case = case_writer(base, 'out-')


# A completed run of small.dat with small.var, its associations saved with
# "-o found.rb" and its report with "--info".
LINKED = os.path.join(base, 'bad-save-through-links')
REPORT = read(LINKED, 'stdout')
ASSOC = read(LINKED, 'expect', 'kept', 'real.rb')
INFO = read(LINKED, 'expect', 'kept', 'real.inf')
SMALL_DAT = read(here, 'data', 'small.dat')
SMALL_VAR = read(here, 'data', 'small.var')
INPUTS = {'small.dat': SMALL_DAT, 'small.var': SMALL_VAR}
SAVES = ['small.dat', '-o', 'found.rb', '--info', 'report.inf', '--quiet']
NO_TEMPORARIES = '! ls -A | grep -q lingmine-\n'

# Devices, pipes and links are written through, never replaced.
case('info-dev-null', ['small.dat', '--info', '/dev/null', '-o', '/dev/null', '--quiet'], 0,
     REPORT, check='test -c /dev/null\n')
case('info-dev-null-as-root', ['small.dat', '--info', '/dev/null', '--quiet'], 0, REPORT,
     check='test -c /dev/null\n', requires='root\n')
case('assoc-into-named-pipe', ['small.dat', '-o', 'found.rb', '--quiet'], 0, REPORT,
     setup='mkfifo found.rb\n'
           '(cat found.rb > got.part && mv got.part got.rb) < /dev/null > /dev/null 2>&1 &\n'
           'sleep 0.3\n',
     check='for i in $(seq 100); do [ -f got.rb ] && break; sleep 0.1; done\n'
           'test -p found.rb\n',
     expect={'got.rb': ASSOC})
case('saves-through-dangling-links', SAVES, 0, REPORT,
     setup='mkdir kept\nln -s kept/real.rb found.rb\nln -s kept/real.inf report.inf\n',
     check='test -L found.rb && test -L report.inf\n' + NO_TEMPORARIES,
     expect={'kept/real.rb': ASSOC, 'kept/real.inf': INFO})
case('info-link-loop', ['small.dat', '--info', 'a.inf', '--quiet'], 1, REPORT,
     setup='ln -s b.inf a.inf\nln -s a.inf b.inf\n',
     stderr='lingmine: cannot save the report to a.inf: Too many levels of symbolic links',
     check='test -L a.inf && test -L b.inf\n')

# An explicit output is never an input or another output: a usage error
# before anything runs.
for name, args, message, setup in [
        ('assoc-is-data', ['-o', 'small.dat'],
         '-o small.dat is the data file; it would be overwritten', None),
        ('info-is-vars', ['--info', 'small.var'],
         '--info small.var is the variable file; it would be overwritten', None),
        ('assoc-is-data-through-link', ['-o', 'd-link'],
         '-o d-link is the data file; it would be overwritten', 'ln -s small.dat d-link\n'),
        ('info-is-default-vars', ['new.var', '--info', './new.var'],
         '--info ./new.var is the variable file; it would be overwritten', None),
        ('assoc-is-info', ['-o', 'out.rb', '--info', './out.rb'],
         '-o and --info name the same file ./out.rb', None),
        ('info-is-export', ['--info', 'out.csv', '--export', './out.csv'],
         '--info and --export name the same file ./out.csv', None),
        ('assoc-empty', ['-o', ''], '-o needs a file name', None),
        ('info-empty', ['--info', ''], '--info needs a file name', None)]:
    case(name, ['small.dat'] + args + ['--quiet'], 2, '', setup=setup,
         stderr='lingmine: ' + message, expect=INPUTS,
         absent=['small.rb', 'small2.rb', 'new.var', 'out.rb', 'out.csv'])

# Standard output is an output: a failed write is an error; a reader that
# went away costs no saved file.
for name, where, reason in [('stdout-full', 'full', 'No space left on device'),
                            ('stdout-closed', 'closed', 'Bad file descriptor')]:
    case(name, SAVES, 1, '', stdout_to=where + '\n', stderr='lingmine: write error: ' + reason,
         expect={'found.rb': ASSOC, 'report.inf': INFO})
case('stdout-reader-gone', SAVES, 141, '', stdout_to='gone\n',
     expect={'found.rb': ASSOC, 'report.inf': INFO}, check=NO_TEMPORARIES)

# A file over the size limit is a failed save, not a killed program; the
# earlier file stays and no temporary is left.
# (The limit holds for the report on standard output too: it goes to /dev/null.)
case('info-file-too-large', ['small.dat', '--info', 'report.inf', '--quiet'], 1, '',
     stdout_to='null\n', setup="printf 'old\\r\\n' > report.inf\n", limits='ulimit -f 1\n',
     stderr='lingmine: cannot save the report to report.inf: File too large',
     expect={'report.inf': 'old\r\n'}, check=NO_TEMPORARIES)

# Too little memory for the table: a clear message and status 1, never
# "Error opening file with data." nor an abort. Address space limits and the
# sanitizers' shadow memory do not mix, so a sanitizer build skips it.
case('data-beyond-memory', ['big.dat', 'small.var', '--quiet'], 1, 'Initializing ...\n',
     setup="{ echo 'x y z t'; yes '1 2 3 4' | head -n 3000000; } > big.dat\n",
     limits='ulimit -v 60000\n', stderr='lingmine: not enough memory for the run',
     absent=['big.rb', 'big2.rb'], requires='unsanitized\n')

# SIGTERM, SIGHUP and SIGINT stop a run as the first Ctrl-C does. The run
# waits for the lock on its data file that the setup holds (until the check
# lets go of it, 30 s at most), says so, and the signal arrives then: before
# the rule bases are written.
HOLD_LOCK = ('(flock -x small.dat sh -c \'touch .held; i=0; while [ ! -e .release ] && '
             '[ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\') < /dev/null > /dev/null 2>&1 &\n'
             'while [ ! -e .held ]; do sleep 0.05; done\n')
for signal in ('TERM', 'HUP', 'INT'):
    case('signal-%s-stops' % signal.lower(), ['small.dat', '-o', 'found.rb', '--quiet'], 1,
         'Initializing ...\n', setup=HOLD_LOCK,
         signal='%s after waiting for another process to release its lock\n' % signal,
         stderr='lingmine: stopped', absent=['small2.rb', 'found.rb'],
         check='touch .release\n' + NO_TEMPORARIES)

# A UTF-8 byte order mark is skipped, also before a comment line; it never
# becomes part of the first name.
BOM = "printf '\\357\\273\\277'"
case('byte-order-marks', ['b.dat', 'b.var', '--quiet'], 0, REPORT,
     setup=BOM + " > b.dat\nprintf '# a comment\\n' >> b.dat\ncat small.dat >> b.dat\n"
           + BOM + ' > b.var\ncat small.var >> b.var\n')
# The default variable file of such data names "x", not the mark and "x" (the
# run itself ends at its parameter check).
case('byte-order-mark-default-vars', ['c.dat', '-r', '0', '--quiet'], 1,
     'Initializing ...\nWrong r parameter\n',
     setup=BOM + ' > c.dat\ncat small.dat >> c.dat\n',
     stderr='lingmine: wrote a default variable file c.var',
     expect={'c.var': 'x: 1: [2.000, 100.000]\ny: 1: [0.000, 100.000]\n'
                      'z: 1: [0.000, 40.000]\nt: 2: [2.000, 100.000]\n'})

# Data read through standard input: the run goes on, but nothing is written
# in /dev; a note says so.
case('data-from-stdin', ['/dev/stdin', 'small.var', '--quiet'], 0, REPORT,
     limits='exec < small.dat\n',
     stderr='lingmine: the data is no regular file of its own; no rule bases were written '
            'beside it',
     check='! test -e /dev/stdin.rb\n', absent=['small.rb', 'stdin.rb'])

# A default variable file that cannot be written says why.
case('default-vars-says-why', ['small.dat', 'small.dat/v.var', '--quiet'], 1,
     'Initializing ...\nError reading variables.\n',
     stderr='lingmine: could not write a default variable file small.dat/v.var: Not a directory',
     expect=INPUTS)
