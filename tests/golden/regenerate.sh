#!/usr/bin/env bash
# Redraws every golden frame from its script with the replay tool. Run it only on purpose, after a
# change that is meant to change the picture, and look at every PNG before committing it.
#   tests/golden/regenerate.sh [path/to/quorvelantis-replay]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
replay=${1:-$here/../../build/quorvelantis-replay}
for script in "$here"/*.script; do
    name=$(basename "$script" .script)
    "$replay" --png "$here/$name.png" < "$script"
    echo "wrote $here/$name.png"
done
