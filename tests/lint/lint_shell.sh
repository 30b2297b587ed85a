#!/usr/bin/env bash
# Every shell script of the tree through shellcheck at its default severity, with the settings of
# .shellcheckrc: the tests, the tools, the packaging (debian/ with the package's own tests) and CI.
# A script is a file named *.sh or one whose first line runs bash or sh; sourced files are checked on
# their own and as part of the scripts that source them.
#   lint_shell.sh SOURCE_DIR
set -u
cd "$1" || exit 2
command -v shellcheck > /dev/null || { echo "FAIL: no shellcheck (Debian package shellcheck)"; exit 1; }

scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh\b'; then
        scripts+=("$file")
    fi
done < <(find .ci debian packaging tests tools -type f -print0 | sort -z)

shellcheck "${scripts[@]}"
status=$?
echo "${#scripts[@]} scripts, shellcheck status $status"
exit "$status"
