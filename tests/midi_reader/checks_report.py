"""The report the MIDI checks print: each check's name with ok or FAIL, and its problems."""


def report(checks):
    """Runs each (name, check) of `checks`, a check giving its list of problems, and prints
    them; returns the number of checks that failed."""
    failed = 0
    for name, check in checks:
        problems = check()
        print(f"{'FAIL' if problems else 'ok  '} {name}")
        for p in problems:
            print(f"     {p}")
        failed += bool(problems)
    return failed
