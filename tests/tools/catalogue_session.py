"""Runs the definition catalogue generator for the tests, many times in one
interpreter, so that their suite starts Python once.

    catalogue_session.py GENERATOR

Each line read from standard input holds the command-line arguments of one
run, separated by tabs. Each answer on standard output is a line
"<exit code> <byte count>" and then that many bytes: what the run wrote to its
standard output and error. The session ends at the end of its input.
"""

import contextlib
import importlib
import io
import os
import sys
import traceback

sys.dont_write_bytecode = True  # leave no cache files in the source tree


def load(path):
    """The generator imported from its own folder, so that its sibling modules import too."""
    folder, name = os.path.split(os.path.abspath(path))
    sys.path.insert(0, folder)
    return importlib.import_module(os.path.splitext(name)[0])


def run(generator, arguments):
    """The exit code and the output of one run, as the script run alone gives them."""
    output = io.StringIO()
    sys.argv = [generator.__file__] + arguments

    with contextlib.redirect_stdout(output), contextlib.redirect_stderr(output):
        try:
            code = generator.main()
        except SystemExit as stop:
            code = stop.code if isinstance(stop.code, int) else (0 if stop.code is None else 1)
        except Exception:  # noqa: BLE001 - an uncaught error ends a lone run with 1 and its trace
            traceback.print_exc()
            code = 1

    return code, output.getvalue().encode("utf-8")


def main():
    generator = load(sys.argv[1])
    answers = sys.stdout.buffer

    for line in sys.stdin:
        code, output = run(generator, line.rstrip("\n").split("\t"))
        answers.write(b"%d %d\n" % (code, len(output)) + output)
        answers.flush()


if __name__ == "__main__":
    main()
