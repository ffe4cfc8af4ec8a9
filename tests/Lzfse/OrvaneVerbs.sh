#!/bin/sh
# The lzfse and replay verbs end to end: round trips, and failures reported
# with exit status 1 and no output file.
#   OrvaneVerbs.sh ORVANE TESTDATA_DIR WORK_DIR
set -eu
orvane="$1"; data="$2/lzfse"; work="$3"
rm -rf "$work"; mkdir -p "$work"

"$orvane" lzfse encode "$data/words_1m.txt" "$work/words.lzfse"
"$orvane" lzfse decode "$work/words.lzfse" "$work/words.txt"
cmp "$work/words.txt" "$data/words_1m.txt"
"$orvane" lzfse decode "$data/replay_small.json.lzfse" - | cmp - "$data/replay_small.json"

if "$orvane" lzfse decode "$data/words_1m.txt" "$work/bad.out" 2>/dev/null; then echo "garbage decoded"; exit 1; fi
[ ! -e "$work/bad.out" ] || { echo "output written on failure"; exit 1; }
if "$orvane" lzfse decode --max-bytes 100 "$data/words_1m.txt.lzfse" "$work/big.out" 2>/dev/null; then
  echo "limit ignored"; exit 1
fi

printf '%s' '{"appID":"com.orvane.brightmoor3D","dailySeedID":"2025-01-01","createdEpochSec":1735689600,"keyframes":[{"tSec":0.5,"actionTag":"go","valueA":1,"valueB":-2}]}' > "$work/package.json"
"$orvane" replay encode "$work/package.json" "$work/package.bin"
[ "$("$orvane" replay decode "$work/package.bin")" = '{"appID":"com.orvane.brightmoor3D","createdEpochSec":1735689600,"dailySeedID":"2025-01-01","keyframes":[{"actionTag":"go","tSec":0.5,"valueA":1,"valueB":-2}]}' ]
if "$orvane" replay decode "$work/package.json" >/dev/null 2>&1; then echo "plain JSON accepted"; exit 1; fi
echo ok
