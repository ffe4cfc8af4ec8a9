#!/usr/bin/env python3
"""Share codes made independently of the C++ code, compared byte for byte
with what `orvane share encode` makes of the same blueprints, and the
canonical JSON compared with what `orvane share decode` prints.

    independent_share_codes.py ORVANE

The writer here is written from the format's own rules: compact JSON, keys
in ascending order at every level, "/" written as "\\/", other text as raw
UTF-8, and every number in plain positional decimal (no exponent) with the
fewest digits that read back to the same value of the field's width: 64-bit
for parameters, 32-bit for node numbers, integral values without a fraction.
The payload is raw DEFLATE at level 5 (Python's zlib), the hash prefix the
first 8 hex digits of SHA-256 of the JSON, the body unpadded URL-safe Base64.
"""

import base64
import hashlib
import json
import math
import struct
import subprocess
import sys
import tempfile
import zlib
from fractions import Fraction


# ---------------------------------------------------------------------------
# Numbers
# ---------------------------------------------------------------------------
def positional(digits, exponent, negative):
    """Plain decimal of 0.DIGITS x 10^exponent (digits without leading zeros)."""
    digits = digits.rstrip("0") or "0"
    if digits == "0":
        text = "0"
    elif exponent <= 0:
        text = "0." + "0" * -exponent + digits
    elif exponent >= len(digits):
        text = digits + "0" * (exponent - len(digits))
    else:
        text = digits[:exponent] + "." + digits[exponent:]
    return ("-" if negative else "") + text


def scientific_parts(text):
    """(digits, exponent, negative) of a repr/%e string, value = 0.digits x 10^exponent."""
    negative = text.startswith("-")
    text = text.lstrip("-")
    mantissa, _, exp = text.partition("e")
    exp = int(exp) if exp else 0
    whole, _, frac = mantissa.partition(".")
    digits = (whole + frac).lstrip("0")
    leading = len(whole + frac) - len((whole + frac).lstrip("0"))
    return digits, exp + len(whole) - leading, negative


def nearest_float32(value):
    """The 32-bit float nearest to the rational `value` (ties to even), as a Python float."""
    if value == 0:
        return 0.0
    sign = -1 if value < 0 else 1
    x = abs(Fraction(value))
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    quantum = Fraction(2) ** (max(e, -126) - 23)
    q = x / quantum
    m = q.numerator // q.denominator
    rest = q - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    result = m * quantum
    if result >= Fraction(2) ** 128:
        return sign * math.inf
    return sign * float(result)


def float32_bits(value):
    return struct.pack("<f", value)


def write_double(value):
    if not math.isfinite(value):
        raise ValueError("no JSON form")
    # repr() is the shortest text that reads back to the same double.
    return positional(*scientific_parts(repr(value)))


def write_float32(value):
    if not math.isfinite(value):
        raise ValueError("no JSON form")
    if value == 0:
        return "-0" if math.copysign(1, value) < 0 else "0"
    for precision in range(1, 10):
        text = "%.*e" % (precision - 1, value)
        if float32_bits(nearest_float32(Fraction(text))) == float32_bits(value):
            return positional(*scientific_parts(text))
    raise AssertionError("nine digits always suffice for a 32-bit float")


# ---------------------------------------------------------------------------
# Canonical JSON of a blueprint
# ---------------------------------------------------------------------------
def write_string(text):
    out = ['"']
    escapes = {'"': '\\"', "\\": "\\\\", "/": "\\/", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r",
               "\t": "\\t"}
    for ch in text:
        if ch in escapes:
            out.append(escapes[ch])
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def write_object(members):
    """`members`: name -> already written value."""
    return "{" + ",".join(write_string(k) + ":" + members[k] for k in sorted(members)) + "}"


def blueprint_json(bp):
    nodes = []
    for node in bp["nodes"]:
        fields = {"kind": write_string(node["kind"])}
        for key in ("x", "y", "z", "yawDeg", "scale"):
            fields[key] = write_float32(node[key])
        nodes.append(write_object(fields))
    return write_object({
        "schemaVersion": str(bp["schemaVersion"]),
        "kind": write_string(bp["kind"]),
        "title": write_string(bp["title"]),
        "presetID": write_string(bp["presetID"]),
        "parameters": write_object({k: write_double(v) for k, v in bp["parameters"].items()}),
        "flags": write_object({k: "true" if v else "false" for k, v in bp["flags"].items()}),
        "nodes": "[" + ",".join(nodes) + "]",
    })


def share_code(bp):
    data = blueprint_json(bp).encode("utf-8")
    compressor = zlib.compressobj(5, zlib.DEFLATED, -15, 8, zlib.Z_DEFAULT_STRATEGY)
    packed = compressor.compress(data) + compressor.flush()
    payload = packed if 0 < len(packed) <= max(len(data) + 256, 512) else data
    prefix = hashlib.sha256(data).hexdigest()[:8].upper()
    body = base64.b64encode(payload).decode("ascii").replace("+", "-").replace("/", "_").rstrip("=")
    return "OV3D-" + prefix + "-" + body, data


# ---------------------------------------------------------------------------
# Blueprints with awkward numbers
# ---------------------------------------------------------------------------
def f32(text):
    """A node number as the reader stores it: the 32-bit float nearest to the decimal text."""
    return nearest_float32(Fraction(text))


def node(kind, x, y, z, yaw, scale):
    return {"kind": kind, "x": f32(x), "y": f32(y), "z": f32(z), "yawDeg": f32(yaw), "scale": f32(scale)}


def blueprint(title, parameters, nodes=(), flags=None, preset="clear"):
    return {"schemaVersion": 1, "kind": "roomLayout", "title": title, "presetID": preset,
            "parameters": parameters, "flags": flags or {}, "nodes": list(nodes)}


# The worked example of the format: its code is fixed text.
EXAMPLE = blueprint("Van", {"batteryAh": 400.0}, [node("bed", "1", "0", "-2", "90", "1")], {"clouds": False})
EXAMPLE_CODE = ("OV3D-37B46319-NY3LCsIwEEX_5a4jVHFjdkI3gutupItpM31gmpQkRWvpvzsG3FwO8zh3Q2epj9AbWusXI9SRjbwrPEdnoBG8n-"
                "60-iVBwXnDcvLY_tuGjYxjS5ahjwrvnCt0IUmvknvoi_AH-nDaa4WZAk2cOOTOhpLgeh2gz0UhpXPgyOlWirq1TCHLB56oko_"
                "Ru6xPY_rVoSKH_Qs")

ROWS = [
    ("worked example", EXAMPLE),
    ("integral and small decimals", blueprint("Sprinter 170\" Overland \u00b7 600Ah", {
        "a100000": 100000.0, "b0.0005": 0.0005, "c1e23": 1e23, "d1e21": 1e21, "e1e-7": 1e-7,
        "f0.1": 0.1, "gThird": 1 / 3, "h2^53+1": float(2 ** 53 + 1), "iBig": 123456789012345680000.0,
        "jNegative": -4.35, "kZero": 0.0, "m1e16": 1e16, "n1.5e300": 1.5e300,
    }, flags={"murphyBed": True, "clouds": False})),
    ("edges of the 64-bit range", blueprint("a/b\ttab \U0001F690", {
        "max": 1.7976931348623157e308, "minNormal": 2.2250738585072014e-308, "minSubnormal": 5e-324,
        "tiny": 1.2345e-300, "negTiny": -4.9406564584124654e-324,
    }, preset="cloudy")),
    ("32-bit node numbers near their edges", blueprint("nodes", {}, [
        node("maxFloat", "3.4028235e38", "-3.4028235e38", "1.17549435e-38", "1e-45", "1.4e-45"),
        node("rounded", "16777217", "0.1", "1e-7", "100000", "0.0005"),
        node("ordinary", "10000", "-10000", "2.5", "359.99", "1e23"),
        node("halves", "-0.5", "0", "8388608.5", "33554431", "7e-39"),
    ])),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    orvane = sys.argv[1]
    failed = 0
    for name, bp in ROWS:
        code, data = share_code(bp)
        if name == "worked example" and code != EXAMPLE_CODE:
            print(f"FAIL {name}: this writer's code differs from the worked example\n  {code}")
            failed += 1
            continue
        # The tool reads the blueprint from JSON; repr() keeps every double
        # and 32-bit value exact (and uses exponents, which reading accepts).
        source = dict(bp, nodes=[{k: (repr(v) if isinstance(v, float) else v) for k, v in n.items()}
                                 for n in bp["nodes"]])
        text = json.dumps(source, ensure_ascii=False)
        for n in bp["nodes"]:
            for k, v in n.items():
                if isinstance(v, float):
                    text = text.replace(json.dumps(repr(v)), repr(v), 1)
        with tempfile.NamedTemporaryFile("w", suffix=".json", encoding="utf-8", delete=False) as f:
            f.write(text)
        encoded = subprocess.run([orvane, "share", "encode", "--json", f.name], capture_output=True, text=True)
        try:
            ours = json.loads(encoded.stdout)["shareCode"]
        except (ValueError, KeyError):
            print(f"FAIL {name}: share encode printed no package ({encoded.returncode}): {encoded.stderr}")
            failed += 1
            continue
        decoded = subprocess.run([orvane, "share", "decode", code], capture_output=True)
        if ours != code:
            print(f"FAIL {name}: codes differ\n  independent {code}\n  orvane      {ours}\n"
                  f"  independent JSON {data.decode()}")
            failed += 1
        elif decoded.returncode != 0 or decoded.stdout != data + b"\n":
            print(f"FAIL {name}: share decode of the independent code printed\n  {decoded.stdout!r}\n"
                  f"  expected\n  {data!r}")
            failed += 1
        else:
            print(f"ok   {name}: {data.decode()[:100]}")
    print(f"{len(ROWS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
