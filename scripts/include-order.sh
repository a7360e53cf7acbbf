#!/usr/bin/env bash
# Fails on an include in src/ that runs back up against the numbered folder order of
# src/README.md: a folder may include its own headers and those of folders listed before it.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)"
declare -A rank=()
position=0
while IFS= read -r folder; do
    position=$((position + 1))
    rank[$folder]=$position
done < <(sed -nE 's/^ *[0-9]+\. `([a-z_]+)\/`.*/\1/p' "$src/README.md")
status=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    if [[ -z "${rank[$folder]:-}" ]]; then
        echo "src/$folder/ is not in the numbered order of src/README.md"
        status=1
        continue
    fi
    while IFS=: read -r file line target; do
        target_folder=${target%%/*}
        [[ -n "${rank[$target_folder]:-}" ]] || continue
        if (( rank[$target_folder] > rank[$folder] )); then
            echo "${file#"$src"/}:$line includes $target ($target_folder/ comes after $folder/)"
            status=1
        fi
    done < <(grep -nHoE '^#include "[a-z_]+/[a-z_]+\.h"' "$dir"*.h "$dir"*.cpp 2>/dev/null |
             sed -E 's/#include "(.*)"/\1/')
done
exit $status
