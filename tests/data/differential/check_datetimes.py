#!/usr/bin/env python3
"""Differential test of the runtime's datetimes against Python's datetime.

Runs datetime_driver over every day from 14 September 1752 (where the
Gregorian calendar starts) to 31 December 9999, and over random differences
and adjustments of values in zone 0, and compares each answer with what
Python's datetime arithmetic gives.  Usage: check_datetimes.py DRIVER COUNT
"""
import calendar
import datetime
import random
import subprocess
import sys

OFFSET = 1721425          # julian day = date.toordinal() + OFFSET
FIRST_GREGORIAN = 2361222  # 14 September 1752
DAY = 8640000              # hundredths of a second
PER_UNIT = {5: 360000, 6: 6000, 7: 100, 8: 1}


def to_date(julian):
    return datetime.date.fromordinal(julian - OFFSET)


def weekday(d):
    return d.isoweekday() % 7 + 1


def truncate(total, per):
    q = abs(total) // per
    return q if total >= 0 else -q


def expected_diff(j1, t1, j2, t2, unit):
    a, b = to_date(j1), to_date(j2)
    if unit == 1:
        return a.year - b.year
    if unit == 2:
        return 12 * (a.year - b.year) + a.month - b.month
    if unit == 3:
        return j1 - j2
    if unit == 4:
        return weekday(a) - weekday(b)
    value = truncate((j1 - j2) * DAY + t1 - t2, PER_UNIT[unit])
    return max(-2**31, min(2**31 - 1, value))


def expected_adjust(j, t, y, mo, d, h, mi, s, hu):
    start = datetime.datetime.combine(to_date(j), datetime.time()) + \
        datetime.timedelta(milliseconds=10 * t)
    moved = start + datetime.timedelta(hours=h, minutes=mi, seconds=s, milliseconds=10 * hu)
    moved += datetime.timedelta(days=d)
    months = moved.year * 12 + moved.month - 1 + mo + 12 * y
    year, month = divmod(months, 12)
    day = min(moved.day, calendar.monthrange(year, month + 1)[1])
    result = moved.replace(year=year, month=month + 1, day=day)
    ticks = ((result.hour * 60 + result.minute) * 60 + result.second) * 100 + \
        result.microsecond // 10000
    return result.date().toordinal() + OFFSET, ticks


def main():
    driver, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(20011215)
    cases, expect = [], []
    last = datetime.date(9999, 12, 31).toordinal() + OFFSET
    cases.append(f"D {FIRST_GREGORIAN} {last}")
    for j in range(FIRST_GREGORIAN, last + 1):
        d = to_date(j)
        expect.append(("day", j, f"0 {d.year} {d.month} {d.day} {weekday(d)}"))
    low = datetime.date(1860, 1, 1).toordinal() + OFFSET  # results stay Gregorian
    high = datetime.date(2200, 12, 31).toordinal() + OFFSET
    for _ in range(count):
        j1, j2 = rng.randint(low, high), rng.randint(low, high)
        if rng.random() < 0.3:
            j2 = j1 + rng.randint(-2, 2)
        t1, t2 = rng.randrange(DAY), rng.randrange(DAY)
        unit = rng.randint(1, 8)
        cases.append(f"F {j1} {t1} {j2} {t2} {unit}")
        expect.append(("diff", cases[-1], f"{expected_diff(j1, t1, j2, t2, unit)}"))
    for _ in range(count):
        j, t = rng.randint(low, high), rng.randrange(DAY)
        amounts = [rng.randint(-50, 50), rng.randint(-300, 300), rng.randint(-2000, 2000),
                   rng.randint(-100000, 100000), rng.randint(-10**6, 10**6),
                   rng.randint(-10**7, 10**7), rng.randint(-10**8, 10**8)]
        for i in rng.sample(range(7), rng.randint(0, 6)):
            amounts[i] = 0
        cases.append("A %d %d %s" % (j, t, " ".join(map(str, amounts))))
        expect.append(("adjust", cases[-1], "0 %d %d" % expected_adjust(j, t, *amounts)))

    out = subprocess.run([driver], input="\n".join(cases) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    if len(out) != len(expect):
        print(f"{len(out)} answers for {len(expect)} cases")
        return 1
    failures = 0
    for (kind, case, want), got in zip(expect, out):
        if kind == "diff":
            status, value = got.split()
            ok = value == want and status in ("0", "12801")
        elif kind == "adjust":
            status, julian, ticks = map(int, got.split())
            if ticks == DAY:  # the end of a day is the next day's start
                julian, ticks = julian + 1, 0
            ok = f"{status} {julian} {ticks}" == want
        else:
            ok = got == want
        if not ok:
            failures += 1
            if failures <= 10:
                print(f"{kind} {case}: got '{got}', expected '{want}'")
    print(f"{len(expect)} cases, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
