"""What the checks of the composer's loop share: the list of failures and the check that
records one, a bounded wait for an observable change, and a scratch folder that is removed
when the script ends with every check passed, and kept (its name printed) after a failure so
that its files can be looked at."""

import atexit
import pathlib
import shutil
import tempfile
import time

BOUND = 30  # seconds: the longest any wait here may take before the check fails

failures = []


def check(name, ok, detail=""):
    print(f"{'ok  ' if ok else 'FAIL'} {name}")
    if not ok:
        failures.append(name)
        if detail:
            print(f"     {detail}")


def wait_for(condition):
    """Whether `condition()` became true within the bound."""
    deadline = time.monotonic() + BOUND
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def _remove_unless_failed(folder):
    if failures:
        print(f"     the files are kept in {folder}")
    else:
        shutil.rmtree(folder, ignore_errors=True)


def scratch_folder(prefix):
    """A new folder of its own under the system's temporary folder (made with mkdtemp, so no
    other user can have made or entered it), removed at the script's end unless a check failed."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix=prefix))
    atexit.register(_remove_unless_failed, folder)
    return folder
