# The case folder layout shared by the generators of end-to-end cases: one
# folder per case holding args, status, stdout and the optional files that
# run_case.sh reads.
import os
import shutil


def read(*parts):
    with open(os.path.join(*parts), 'rb') as f:
        return f.read()


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode('utf-8')


def case_writer(base, prefix):
    """A function that writes the case PREFIX+name into the folder base."""
    def case(name, args, status, stdout, setup=None, stderr=None, expect=None, absent=None,
             check=None, limits=None, signal=None, requires=None, stdout_to=None):
        d = os.path.join(base, prefix + name)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)

        def put(fname, content):
            p = os.path.join(d, fname)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, 'wb') as f:
                f.write(as_bytes(content))
        put('args', b''.join(as_bytes(a) + b'\n' for a in args))
        put('status', '%d\n' % status)
        put('stdout', stdout)
        for fname, content in (('setup', setup), ('stderr', stderr), ('check', check),
                               ('limits', limits), ('signal', signal), ('requires', requires),
                               ('stdout-to', stdout_to)):
            if content:
                put(fname, content)
        if absent:
            put('absent', ''.join(a + '\n' for a in absent))
        for fname, content in (expect or {}).items():
            put(os.path.join('expect', fname), content)
    return case
