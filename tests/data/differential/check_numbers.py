#!/usr/bin/env python3
"""Differential test of the runtime's number code against Python.

Packed decimals are judged with the decimal module, currency with Python
integers, float text with '%.15g'.  Each kind runs over an edge list and a
number of random cases (seeded, so a failure repeats).

usage: check_numbers.py DRIVER [CASES_PER_KIND] [SEED]
"""
import decimal
import math
import random
import re
import struct
import subprocess
import sys
from decimal import Decimal, ROUND_DOWN

decimal.setcontext(decimal.Context(prec=2000, Emax=10**9, Emin=-10**9))

MAX = 2**63 - 1
OVERFLOW = 12801


# ---- numeric -----------------------------------------------------------

def fit(value, sign, p, s):
    """Digits and status of a value placed into precision p, scale s."""
    if value != 0 and abs(value) >= Decimal(1).scaleb(p - s):
        return OVERFLOW, sign, '9' * p
    q = abs(value).quantize(Decimal(1).scaleb(-s), rounding=ROUND_DOWN) if s > -1000 else 0
    n = int(q.scaleb(s)) if q else 0
    return 0, sign, str(n).zfill(p) if p else ''


NUM_RE = re.compile(r'[ \n\r\t]*([+-]?)(\d*)(?:(\.)(\d*))?')
EXP_RE = re.compile(r'[eE][ \t\n\v\f\r]*([+-]?)(\d*)')


def numeric_parse_oracle(text, p, s):
    m = NUM_RE.match(text)
    whole, point, frac = m.group(2), m.group(3), m.group(4) or ''
    if not whole and not (point and frac):
        return 12806, None, None
    sign = 1 if m.group(1) == '-' else 0
    exponent = 0
    e = EXP_RE.match(text, m.end())
    if e and e.group(2):
        # Beyond a million places the outcome is settled for texts this short.
        exponent = min(int(e.group(2)), 10**6) * (-1 if e.group(1) == '-' else 1)
    value = Decimal((whole or '0') + '.' + (frac or '0')).scaleb(exponent)
    return fit(value, sign, p, s)


def pick(rng, seq):
    return seq[int(rng.random() * len(seq))]  # random.choice, a few times faster


def random_digits(rng, n):
    return str(rng.getrandbits(4 * n) % 10**n).zfill(n) if n else ''


def random_scale(rng, p):
    low = max(-127, p - 127)
    choice = rng.random()
    if choice < 0.5:
        return rng.randint(max(low, -5), min(127, p + 3))
    return rng.randint(low, 127)


def random_numeric_text(rng):
    parts = []
    parts.append(pick(rng, ['', '', ' ', '\t ', '\n']))
    parts.append(pick(rng, ['', '', '-', '+']))
    parts.append('0' * pick(rng, [0, 0, 0, 1, 3, 30]))
    whole = random_digits(rng, pick(rng, [0, 1, 2, 5, 15, 40, 90]))
    parts.append(whole)
    if rng.random() < 0.7:
        parts.append('.')
        parts.append('0' * pick(rng, [0, 0, 2, 10]))
        parts.append(random_digits(rng, pick(rng, [0, 1, 3, 20, 100])))
    if rng.random() < 0.3:
        parts.append(pick(rng, 'eE') + pick(rng, ['', '+', '-']) + str(pick(rng, [0, 1, 5, 40, 130, 300])))
    parts.append(pick(rng, ['', '', 'x', '.7', ' 1', ',5', 'e']))
    return ''.join(parts)


def numeric_parse_cases(rng, count):
    edges = [('1.5E3', 6, 2), ('123.456', 5, 2), ('1234', 5, 2), ('0.001', 5, 2), ('-0.001', 5, 2),
             (' +7', 3, 0), ('.5', 2, 1), ('1e', 2, 0), ('0E5', 5, 2), ('0.001E4', 5, 2),
             ('1.2.3', 3, 2), ('1E99999999999', 5, 2), ('1E-99999999999', 5, 2), ('-0', 1, 0),
             ('999.999', 5, 2), ('1000', 5, 2), ('1e126', 1, -126), ('1e127', 1, -126),
             ('0.' + '0' * 126 + '1', 1, 127), ('9' * 88, 88, 0), ('1' + '0' * 88, 88, 0),
             ('abc', 3, 0), ('', 3, 0), ('-', 3, 0), ('.', 3, 0), ('5', 0, 0), ('0.5', 0, 0)]
    for e in edges:
        yield e
    for _ in range(count):
        p = rng.randint(0, 88)
        yield random_numeric_text(rng), p, random_scale(rng, p)


def random_numeric(rng):
    p = pick(rng, [0, 1, 2, 5, 10, 38, 88, rng.randint(0, 88)])
    s = random_scale(rng, p)
    lead = rng.randint(0, p)
    digits = '0' * lead + random_digits(rng, p - lead)
    if rng.random() < 0.05:
        digits = '0' * p
    return p, s, pick(rng, [0, 1]), digits


def numeric_value(n):
    p, s, sign, digits = n
    v = Decimal(int(digits) if digits else 0).scaleb(-s)
    return -v if sign else v


def numeric_add_oracle(a, b, p, s):
    va, vb = numeric_value(a), numeric_value(b)
    total = va + vb
    if a[2] == b[2]:
        sign = a[2]
    else:
        sign = 1 if total < 0 else 0
    return fit(total, sign, p, s)


def numeric_compare_oracle(a, b):
    if a[2] != b[2]:
        return -1 if a[2] else 1
    ma, mb = abs(numeric_value(a)), abs(numeric_value(b))
    order = (ma > mb) - (ma < mb)
    return -order if a[2] else order


def numeric_text_oracle(a):
    v = numeric_value(a)
    if v == 0:
        return '0'
    t = format(abs(v), 'f')
    if '.' in t:
        t = t.rstrip('0').rstrip('.')
    return ('-' if a[2] else '') + t


def within_one_ulp(got, exact):
    want = float(exact)
    if got == want:
        return True
    return abs(got - want) <= math.ulp(want)


# ---- currency ----------------------------------------------------------

def saturate(v):
    if v > MAX:
        return OVERFLOW, MAX
    if v < -MAX:
        return OVERFLOW, -MAX
    return 0, v


def currency_text(c):
    return f"{'-' * (c < 0)}{abs(c) // 10000}.{abs(c) % 10000:04d}"


def random_int64(rng):
    kind = rng.random()
    if kind < 0.3:
        return rng.randint(-10**8, 10**8)
    if kind < 0.5:
        return pick(rng, [MAX, -MAX, -MAX - 1, 0, 1, -1]) + rng.randint(-3, 3) * (kind < 0.4)
    return rng.randint(-MAX - 1, MAX)


def clamp64(v):
    return max(-MAX - 1, min(MAX, v))


CUR_RE = re.compile(r'[ \n\r\t]*(\(?)(\$?)([+-]?)')


def currency_parse_oracle(text):
    m = CUR_RE.match(text)
    rest = text[m.end():]
    if text.strip(' \n\r\t') == '':
        return 0, 0
    negative = (m.group(1) == '(') != (m.group(3) == '-')
    # digits, ',' anywhere, one '.', then stop
    body = re.match(r'[\d,]*(?:\.[\d,]*)?', rest).group(0)
    cleaned = body.replace(',', '')
    if not (rest[:1].isdigit() or (rest[:1] == '.' and rest[1:2].isdigit())):
        return 12805, 0
    whole, _, frac = cleaned.partition('.')
    value = Decimal((whole or '0') + '.' + (frac or '0')).quantize(Decimal('0.0001'), rounding=ROUND_DOWN)
    raw = int(value * 10000)
    status, raw = saturate(raw)
    return status, -raw if negative else raw


def random_currency_text(rng):
    parts = [pick(rng, ['', '', ' ', '\t']), pick(rng, ['', '', '(']), pick(rng, ['', '$']),
             pick(rng, ['', '', '-', '+']), '0' * pick(rng, [0, 0, 5, 30])]
    digits = random_digits(rng, pick(rng, [0, 1, 3, 7, 14, 15, 16, 20]))
    if rng.random() < 0.3 and len(digits) > 3:
        digits = f'{int(digits):,}'
    parts.append(digits)
    if rng.random() < 0.6:
        parts.append('.' + random_digits(rng, pick(rng, [0, 1, 4, 6])))
    parts.append(pick(rng, ['', ')', 'abc', '.5', ' 7']))
    return ''.join(parts)


def random_double(rng):
    kind = rng.random()
    if kind < 0.4:
        return struct.unpack('<d', struct.pack('<Q', rng.getrandbits(64)))[0]
    if kind < 0.7:
        return rng.uniform(-1, 1) * 10.0 ** rng.randint(-20, 20)
    if kind < 0.85:
        return rng.randint(-10**9, 10**9) / 10.0 ** rng.randint(0, 9)
    return (rng.randint(-10**6, 10**6) + 0.5) / 10000.0


def bits(x):
    return '%016x' % struct.unpack('<Q', struct.pack('<d', x))[0]


def currency_from_float_oracle(x):
    if math.isnan(x):
        return 12805, 0
    scaled = x * 10000.0
    if abs(scaled) >= 2.0**63:
        return OVERFLOW, MAX if x > 0 else -MAX
    return 0, round(scaled)


def float_text_oracle(x):
    t = '%.15g' % x
    if 'e' in t:
        mantissa, exponent = t.split('e')
        if '.' not in mantissa:
            mantissa += '.'
        sign, digits = exponent[0], exponent[1:]
        t = f'{mantissa}e{sign}{int(digits):03d}'
    return t


# ---- integer and float parse ------------------------------------------

def int_parse_oracle(text):
    m = re.match(r'[ \t\n\v\f\r]*(-?)(\d*)', text)
    rest = text[len(re.match(r'[ \t\n\v\f\r]*', text).group(0)):]
    if not rest or not (rest[0].isdigit() or rest[0] == '-'):
        return 12803, 0
    v = int(m.group(2) or '0') * (-1 if m.group(1) else 1)
    if v > 2**31 - 1:
        return OVERFLOW, 2**31 - 1
    if v < -2**31:
        return OVERFLOW, -2**31
    return 0, v


def float_parse_oracle(text):
    rest = text.lstrip(' \t\n\v\f\r')
    if not (rest[:1].isdigit() or (rest[:1] in ('.', '-') and rest[1:2].isdigit())):
        return 12804, 0.0
    m = re.match(r'-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?', rest)
    v = float(m.group(0))
    return (OVERFLOW if math.isinf(v) else 0), v


def random_number_text(rng):
    return (pick(rng, ['', ' ', '\v', '+', '-', '.', '-.']) +
            random_digits(rng, pick(rng, [0, 1, 5, 10, 11, 25])) +
            pick(rng, ['', '.5', 'e3', 'e-400', 'e400', 'x', '.']))


# ---- run ----------------------------------------------------------------

def main():
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261216
    rng = random.Random(seed)
    cases = []  # (line, judge)

    for text, p, s in numeric_parse_cases(rng, count):
        expected = numeric_parse_oracle(text, p, s)

        def judge(out, expected=expected, p=p):
            status, sign, digits = out.split()
            if expected[0] == 12806:
                return int(status) == 12806
            return (int(status), int(sign), digits.replace('-', '')) == expected
        cases.append((f'NP {p} {s} {text.encode("latin-1").hex()}', judge))

    edge_numerics = [(2, 0, 0, '12'), (5, 2, 0, '12345'), (1, -126, 0, '9'), (1, 127, 1, '1'),
                     (88, 0, 0, '9' * 88), (88, 44, 1, '9' * 88), (1, 0, 1, '0'), (0, 0, 0, ''),
                     (3, 5, 0, '123'), (3, -2, 1, '123')]
    pairs = [(a, b, rp, rs) for a in edge_numerics for b in edge_numerics
             for rp, rs in ((6, 2), (88, 0), (88, 44), (1, -126), (2, 127), (0, 0))]
    for _ in range(count):
        rp = pick(rng, [0, 1, 6, 38, 88, rng.randint(0, 88)])
        pairs.append((random_numeric(rng), random_numeric(rng), rp, random_scale(rng, rp)))
    for a, b, rp, rs in pairs:
        fields = lambda n: f'{n[0]},{n[1]},{n[2]},{n[3] or "-"}'
        expected = (numeric_add_oracle(a, b, rp, rs),
                    numeric_add_oracle(a, (b[0], b[1], 1 - b[2], b[3]), rp, rs),
                    numeric_compare_oracle(a, b), numeric_text_oracle(a), numeric_value(a))

        def judge(out, expected=expected):
            f = out.split()
            add = (int(f[0]), int(f[1]), f[2].replace('-', ''))
            sub = (int(f[3]), int(f[4]), f[5].replace('-', ''))
            return (add == expected[0] and sub == expected[1] and int(f[6]) == expected[2]
                    and f[7] == expected[3] and within_one_ulp(float.fromhex(f[8]), expected[4]))
        cases.append((f'NN {fields(a)} {fields(b)} {rp} {rs}', judge))

    currency_texts = ['(1,234.5)', '$12.34567', '12abc', 'abc', '', '922337203685477.5807',
                      '922337203685477.5808', '-922337203685477.5808', '0000000000000001',
                      '1.2.3', '(-5)', '.5', '-.5', '.', '$-5', '-$5']
    currency_texts += [random_currency_text(rng) for _ in range(count)]
    for text in currency_texts:
        expected = currency_parse_oracle(text)
        cases.append((f'CP {text.encode("latin-1").hex() or "-"}',
                      lambda out, e=expected: tuple(map(int, out.split())) == e))

    currency_pairs = [(a, b) for a in (MAX, -MAX, -MAX - 1, 0, 1, -1, 15000)
                      for b in (MAX, -MAX, -MAX - 1, 0, 1, -1, 5)]
    currency_pairs += [(clamp64(random_int64(rng)), clamp64(random_int64(rng))) for _ in range(count)]
    for a, b in currency_pairs:
        expected = (saturate(a + b), saturate(a - b), (a > b) - (a < b), currency_text(a), a / 10000.0)

        def judge(out, e=expected):
            f = out.split()
            return ((int(f[0]), int(f[1])) == e[0] and (int(f[2]), int(f[3])) == e[1]
                    and int(f[4]) == e[2] and f[5] == e[3] and float.fromhex(f[6]) == e[4])
        cases.append((f'CC {a} {b}', judge))

    floats = [1.23456, 0.00025, 3.00005, 0.00004, -0.00005, 1e300, -1e300, float('nan'),
              float('inf'), -float('inf'), 0.0, -0.0, 2.0**63 / 10000, 922337203685477.5807]
    floats += [random_double(rng) for _ in range(count)]
    for x in floats:
        expected = currency_from_float_oracle(x)
        cases.append((f'CF {bits(x)}', lambda out, e=expected: tuple(map(int, out.split())) == e))

    texts = [0.1, 100.0, 1e20, 1.5e20, 0.00001, -0.0001, 1 / 3, 123456789012345.0, 1e15,
             999999999999999.9, 0.0001, 0.00009, 5e-324, 1e100, -0.0, 0.0, 1.7976931348623157e308,
             2.2250738585072014e-308, 99999999999999.99, 0.000099999999999999999]
    texts += [x for x in (random_double(rng) for _ in range(count)) if math.isfinite(x)]
    for x in texts:
        expected = float_text_oracle(x)
        cases.append((f'FT {bits(x)}', lambda out, e=expected: out == e))

    numbers = ['  42abc', '+42', 'abc', '-', '\v\f 7', '2147483648', '-2147483649', '99999999999',
               '3.25', '-.5', '.5', '-5', '+1', '', '0x10', '1e999', '-1e999', '1e-999']
    numbers += [random_number_text(rng) for _ in range(count // 5)]
    for text in numbers:
        h = text.encode('latin-1').hex() or '-'
        ei = int_parse_oracle(text)
        cases.append((f'IP {h}', lambda out, e=ei: tuple(map(int, out.split())) == e))
        ef = float_parse_oracle(text)

        def judge(out, e=ef):
            status, value = out.split()
            v = float.fromhex(value)
            return int(status) == e[0] and v == e[1] and math.copysign(1, v) == math.copysign(1, e[1])
        cases.append((f'FP {h}', judge))

    stdin = '\n'.join(line for line, _ in cases) + '\n'
    result = subprocess.run([driver], input=stdin.encode('latin-1'), capture_output=True, check=True)
    outputs = result.stdout.decode('latin-1').split('\n')
    failures = 0
    for (line, judge), out in zip(cases, outputs):
        try:
            agreed = judge(out)
        except (ValueError, IndexError):
            agreed = False
        if not agreed:
            failures += 1
            if failures <= 20:
                print(f'MISMATCH: {line!r} -> {out!r}')
    kinds = {}
    for line, _ in cases:
        kinds[line[:2]] = kinds.get(line[:2], 0) + 1
    print('cases:', ', '.join(f'{k} {v}' for k, v in kinds.items()), f'failures {failures}')
    return 1 if failures or len(outputs) < len(cases) else 0


if __name__ == '__main__':
    sys.exit(main())
