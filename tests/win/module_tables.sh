#!/usr/bin/env bash
# The engine module's tables as objdump reads them: exactly the twelve
# exports, each with its ordinal; imports from Windows' own DLLs and, of
# "Darvo32.dll", Func3 alone.
# Usage: module_tables.sh OBJDUMP MODULE
set -euo pipefail
dump=$("$1" -p "$2")
failed=0

expect() { # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "$1: expected"; echo "$2"; echo "found"; echo "$3"
    failed=1
  fi
}

base=$(sed -n 's/.*Ordinal Base \([0-9]*\).*/\1/p' <<<"$dump")
exports=$(awk -v base="$base" '
  /\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && NF == 0 { on = 0 }
  on { gsub(/[][]/, ""); print $2, $1 + base }' <<<"$dump")
expect "exports (name ordinal)" "Eng1 1
Eng10 2
Eng11 3
Eng12 4
Eng2 5
Eng3 6
Eng4 7
Eng5 8
Eng6 9
Eng7 10
Eng8 11
Eng9 12" "$exports"

dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
expect "imported DLLs" "darvo32.dll
kernel32.dll
msvcrt.dll
user32.dll" "$dlls"

darvo32=$(awk '
  /DLL Name: / { on = tolower($3) == "darvo32.dll"; next }
  on && NF == 0 { on = 0 }
  on && $1 != "vma:" { print $NF }' <<<"$dump")
expect "functions imported from Darvo32.dll" "Func3" "$darvo32"

[ "$failed" -eq 0 ] && echo "exports, ordinals and imports as expected"
exit "$failed"
