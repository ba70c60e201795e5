# Writes the end-to-end cases of a hostile or careless use (folders
# cases/guard-*): inputs are never written, whatever names them; what exists
# at a path the run writes of its own accord and is no regular file is left
# alone; links planted by other users in shared folders are not followed; no
# wait outlives a stop; the two rule bases beside the data come from one run
# or stay as they were; every refusal says why on standard error. Cases that
# need root skip elsewhere; a case whose setup finds no loop device skips too.
#
# Run it from anywhere, after the other generators:
#   python3 tests/e2e/write_guard_cases.py [FOLDER]
import os
import sys

from case_files import as_bytes, case_writer, read

here = os.path.dirname(os.path.abspath(__file__))
base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'cases')
case = case_writer(base, 'guard-')


# A completed run of small.dat with small.var, and the rule base it writes.
REPORT = read(base, 'bad-save-through-links', 'stdout')
SMALL_DAT = read(here, 'data', 'small.dat')
SMALL_VAR = read(here, 'data', 'small.var')
INPUTS = {'small.dat': SMALL_DAT, 'small.var': SMALL_VAR}
OLD_RB = {'small.rb': 'earlier\n', 'small2.rb': 'earlier 2\n'}
KEEP_RB = "printf 'earlier\\n' > small.rb\nprintf 'earlier 2\\n' > small2.rb\n"
NO_TEMPORARIES = '! ls -A | grep -q lingmine-\n'
VARS_FAILED = 'Initializing ...\nError reading variables.\n'
NO_DEFAULT = '! grep -q "default variable file" .stderr\n'

# A variable path where something exists that is no regular file: read (and
# refused), never written into.
case('vars-dev-null', ['small.dat', '/dev/null', '--quiet'], 1, VARS_FAILED,
     stderr='lingmine: the variable file /dev/null cannot be used: it is no regular file',
     check=NO_DEFAULT + 'test -c /dev/null\n', expect=INPUTS)
case('vars-pipe-with-reader', ['small.dat', 'v.var', '--quiet'], 1, VARS_FAILED,
     setup='mkfifo v.var\n(timeout 3 cat v.var > got.txt) < /dev/null > /dev/null 2>&1 &\n'
           'sleep 0.2\n',
     stderr='lingmine: the variable file v.var cannot be used: it is no regular file',
     check=NO_DEFAULT + 'sleep 3.2\ntest -p v.var && ! test -s got.txt\n')
case('vars-link-to-device', ['small.dat', 'v.var', '--quiet'], 1, VARS_FAILED,
     setup='ln -s /dev/zero v.var\n', check=NO_DEFAULT + 'test -L v.var\n')
case('vars-loop-device', ['small.dat', 'loop.var', '--quiet'], 1, VARS_FAILED,
     setup='truncate -s 1M disk.img\n'
           'device=$(losetup -f --show disk.img 2>/dev/null) || exit 77\n'
           'echo "$device" > device\nln -s "$device" loop.var\n',
     check=NO_DEFAULT + 'losetup -d "$(cat device)"\n'
           'cmp -s disk.img <(head -c 1M /dev/zero)\n',
     requires='root\n')

# Data that is no regular file of its own needs its variable file: nothing
# is ever made in /dev.
case('stdin-data-needs-vars', ['/dev/stdin', '--quiet'], 2, '', limits='exec < small.dat\n',
     stderr='lingmine: the data /dev/stdin is no regular file of its own; name its variable '
            'file (VARS)',
     check='! test -e /dev/stdin.var\n')
case('no-file-made-in-dev', ['small.dat', '-o', '/dev/lingmine-guard.rb', '--quiet'], 1,
     REPORT, stderr='lingmine: cannot save the associations to /dev/lingmine-guard.rb',
     check='! test -e /dev/lingmine-guard.rb\n')

# predict -o never names one of its inputs, however it is spelled.
MAKE_RB = '"$LINGMINE" small.dat small.var --quiet > /dev/null\ncp small.rb kept.rb\n'
SAME_RB = 'cmp small.rb kept.rb\n'
for name, out, what, setup, limits in [
        ('rules', 'small.rb', 'the rule base', '', None),
        ('data', 'small.dat', 'the data file', '', None),
        ('vars', 'small.var', 'the variable file', '', None),
        ('rules-through-dotdot', 'sub/../small.rb', 'the rule base', 'mkdir sub\n', None),
        ('rules-through-link', 'r-link', 'the rule base', 'ln -s small.rb r-link\n', None),
        ('rules-through-fd', '/proc/self/fd/7', 'the rule base', '', 'exec 7< small.rb\n'),
        ('data-through-stdin', '/dev/stdin', 'the data file', '', 'exec < small.dat\n')]:
    case('predict-onto-' + name, ['predict', 'small.rb', 'small.dat', 'small.var', '-o', out], 2,
         '', setup=MAKE_RB + setup, limits=limits,
         stderr='lingmine predict: -o %s is %s; it would be overwritten' % (out, what),
         expect=INPUTS, check=SAME_RB)
case('predict-onto-nothing', ['predict', 'small.rb', 'small.dat', '-o', ''], 2, '',
     setup=MAKE_RB, stderr='lingmine predict: -o needs a file name', check=SAME_RB)

# -o or --info naming a rule base the run writes beside the data.
for name, option, path in (('assoc', '-o', 'small.rb'), ('info', '--info', 'small2.rb'),
                           ('assoc-spelled-otherwise', '-o', './small2.rb')):
    case(name + '-is-rule-base', ['small.dat', option, path, '--quiet'], 2, '',
         setup=KEEP_RB, expect=OLD_RB,
         stderr='lingmine: %s %s is the rule base the run writes beside the data' % (option,
                                                                                        path))

# Links planted by another user in a sticky world-writable folder are not
# followed by root; another user's file that root replaces stays theirs.
SHARED = ('mkdir shared && chmod 1777 shared\ncp small.dat small.var shared/\n'
          "printf 'victim\\n' > victim.txt\n")
case('planted-link-beside-data', ['shared/small.dat', '--quiet'], 1, REPORT,
     setup=SHARED + 'ln -s ../victim.txt shared/small.rb\nchown -h 65534:65534 shared/small.rb\n',
     stderr='lingmine: the rule bases beside the data were not written: shared/small.rb: the '
            'path leads through a link of another user in a shared folder',
     expect={'victim.txt': 'victim\n'}, absent=['shared/small2.rb'], check=NO_TEMPORARIES,
     requires='root\n')
case('planted-dangling-link', ['small.dat', '-o', 'shared/found.rb', '--quiet'], 1, REPORT,
     setup=SHARED + 'ln -s ../made.rb shared/found.rb\nchown -h 65534:65534 shared/found.rb\n',
     stderr='lingmine: cannot save the associations to shared/found.rb: the path leads through '
            'a link of another user',
     absent=['made.rb'], requires='root\n')
case('own-link-in-shared-folder', ['small.dat', '-o', 'shared/found.rb', '--quiet'], 0, REPORT,
     setup=SHARED + 'ln -s ../made.rb shared/found.rb\n', check='test -s made.rb\n')
case('replaced-file-keeps-owner', ['small.dat', '-o', 'shared/theirs.rb', '--quiet'], 0, REPORT,
     setup=SHARED + "printf 'old\\n' > shared/theirs.rb\nchown 65534:65534 shared/theirs.rb\n"
           'chmod 640 shared/theirs.rb\n',
     check='test "$(stat -c %u:%g:%a shared/theirs.rb)" = 65534:65534:640\n'
           'grep -q RULES shared/theirs.rb\n',
     requires='root\n')

# What is at DATA.rb or DATA2.rb and is no regular file is skipped with a
# note, never written into nor waited on; the other file is written.
case('rule-base-is-pipe', ['small.dat', 'small.var', '--quiet'], 0, REPORT,
     setup='mkfifo small.rb\n(timeout 5 cat small.rb > got.txt) < /dev/null > /dev/null 2>&1 &\n',
     stderr='lingmine: warning: small.rb is no regular file; it was not written',
     check='test -p small.rb && grep -q RULES small2.rb\n' + NO_TEMPORARIES)
case('rule-base-is-device', ['small.dat', 'small.var', '--quiet'], 0, REPORT,
     setup='ln -s /dev/null small2.rb\n',
     stderr='lingmine: warning: small2.rb is no regular file; it was not written',
     check='test -L small2.rb && test -c /dev/null && grep -q RULES small.rb\n')

# When either rule base cannot be written, neither is replaced and the run
# says so with status 1 (the report stands whole).
case('rule-bases-both-or-neither', ['small.dat', 'small.var', '--quiet'], 1, REPORT,
     setup="printf 'earlier\\n' > small.rb\nln -s nowhere/x.rb small2.rb\n",
     stderr='lingmine: the rule bases beside the data were not written: small2.rb: No such '
            'file or directory',
     expect={'small.rb': 'earlier\n'}, check='test -L small2.rb\n' + NO_TEMPORARIES)

# A lock held by another process is waited for out loud, and a stop ends the
# wait at once (the signal comes once the run says it waits).
case('lock-wait-says-so-and-stops', ['small.dat', 'small.var', '--quiet'], 1,
     'Initializing ...\n',
     setup="(flock -s small.dat sh -c 'touch .held; sleep 10') < /dev/null > /dev/null 2>&1 &\n"
           'while [ ! -e .held ]; do sleep 0.05; done\n',
     signal='TERM after waiting for another process to release its lock\n',
     stderr='lingmine: warning: waiting for another process to release its lock on small.dat',
     check='grep -q "lingmine: stopped" .stderr\n',
     absent=['small.rb', 'small2.rb'])

# Every export parses, also for names that are not UTF-8.
case('json-of-names-not-utf8', ['u.dat', '--export', 'u.json', '-r', '0.001', '--quiet'], 0,
     '', stdout_to='null\n',
     setup="printf 'x\\377 y\\n1 2\\n3 4\\n5 6\\n' > u.dat\n",
     check='python3 -c \'import json; json.load(open("u.json", encoding="utf-8"))\'\n'
           'grep -q "x\\\\\\\\ufffd" u.json\n')

# The precise reason of a refused input goes beside the report's line.
case('reason-bad-value', ['d.dat', 'small.var', '--quiet'], 1,
     'Initializing ...\nError reading data\n',
     setup="printf 'x y z t\\n2 100 0 100\\n3 4kg 5 6\\n' > d.dat\n",
     stderr='lingmine: the data file d.dat cannot be used: line 3: the value "4kg" in column 2 '
            'is no decimal number')
case('reason-short-record', ['d.dat', 'small.var', '--quiet'], 1,
     'Initializing ...\nError reading data\n',
     setup="printf 'x y z t\\n2 100 0 100\\n\\n3 4\\n' > d.dat\n",
     stderr='line 4: 2 values where the names line has 4 columns')
case('reason-utf16', ['w.dat', 'small.var', '--quiet'], 1,
     'Initializing ...\nError opening file with data.\n',
     setup="python3 -c 'open(\"w.dat\", \"wb\").write(open(\"small.dat\").read()"
           ".encode(\"utf-16\"))'\n",
     stderr='lingmine: the data file w.dat cannot be used: it is UTF-16 text; save it as UTF-8')
case('reason-no-antecedent', ['small.dat', 'v.var', '--quiet'], 1, VARS_FAILED,
     setup="sed 's/: 1:/: 0:/' small.var > v.var\n",
     stderr='lingmine: the variable file v.var cannot be used: no column has role 1 '
            '(antecedent)')
case('reason-short-vars', ['small.dat', 'v.var', '--quiet'], 1, VARS_FAILED,
     setup='head -n 2 small.var > v.var\n',
     stderr='it has 2 entry lines where the data has 4 columns')
case('reason-equal-context', ['small.dat', 'v.var', '--quiet'], 1,
     'Initializing ...\nAll values are identical in some column.\n',
     setup="sed '2s/\\[.*\\]/[7, 7]/' small.var > v.var\n",
     stderr='lingmine: the context of column y has equal ends [7, 7]')
case('reason-cut-in-end-rules', ['predict', 'cut.rb', 'small.dat'], 1, '',
     setup=MAKE_RB + 'head -c -5 small.rb > cut.rb\n',
     stderr='the file ends inside "END_RULES" (it was cut short)')

# Input that will be refused costs no memory to hold whole first: a column
# name of 100 MB, a 1 GB rule base with a NUL on its first line. Address space
# limits and the sanitizers' shadow memory do not mix.
case('long-name-little-memory', ['d.dat', 'small.var', '--quiet'], 1,
     'Initializing ...\nError reading data\n',
     setup="{ head -c 100000000 /dev/zero | tr '\\0' a; printf ' b\\n1 2\\n'; } > d.dat\n",
     limits='ulimit -v 80000\n', stderr='line 1: the name of column 1 is longer than 99 bytes',
     requires='unsanitized\n')
case('nul-rule-base-little-memory', ['predict', 'big.rb', 'small.dat'], 1, '',
     setup="printf 'a\\0\\n' > big.rb\ntruncate -s 1G big.rb\n",
     limits='ulimit -v 200000\n', stderr='lingmine predict: big.rb: line 1: the line holds a NUL',
     requires='unsanitized\n')
