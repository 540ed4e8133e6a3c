#!/usr/bin/env bash
# Every command and option the three programs accept is in their manual pages, and every option a manual page
# names is one the program accepts: both read from the programs' own help.
# Usage: man_pages_test.sh MAN_SOURCE_DIR VENDROX VENDROX_ADMIN VENDROX_SCORE
set -euo pipefail
man=$1
declare -A programs=([vendrox]=$2 [vendrox-admin]=$3 [vendrox-score]=$4)
failed=0
fail() { echo "man pages: $*" >&2; failed=1; }

# The options of a help text's "valg:" section.
options() {
    awk '/^valg:/ { on = 1; next } /^$/ { on = 0 }
         on && /^  -/ { t = substr($0, 3); sub(/  .*/, "", t); n = split(t, w, /[ ,]+/)
                        for (i = 1; i <= n; i++) if (w[i] ~ /^-/) print w[i] }'
}
# The commands of a help text's "kommandoer:" section, as the line names them ("add" in the help of "user").
commands() {
    awk '/^kommandoer:/ { on = 1; next } /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }'
}

for name in "${!programs[@]}"; do
    page="$man/$name.1.scd"
    [ -f "$page" ] || { fail "no $page"; continue; }
    program=${programs[$name]}
    accepted=$("$program" --help | options)
    if [ "$name" = vendrox-admin ]; then
        # Each command's help is asked for once (the main help names "user" on a line per subcommand); a command
        # without subcommands takes the options of that help, one with them the options of each subcommand's.
        for command in $("$program" --help | commands | sort -u); do
            help=$("$program" "$command" --help)
            sub=$(commands <<<"$help" | sort -u)
            if [ -z "$sub" ]; then
                grep -qF "*$command*" "$page" || fail "$name: the command '$command' is not in $page"
                accepted+=$'\n'$(options <<<"$help")
                continue
            fi
            for word in $sub; do
                full="$command $word"
                grep -qF "*$full*" "$page" || fail "$name: the command '$full' is not in $page"
                accepted+=$'\n'$("$program" $full --help | options)
            done
        done
    fi
    for option in $(sort -u <<<"$accepted"); do
        grep -qF -- "*$option*" "$page" || fail "$name: the option '$option' is not in $page"
    done
    # And no option in the page that the program does not take.
    for option in $(grep -oE '\*--?[a-z][a-z0-9-]*\*' "$page" | tr -d '*' | sort -u); do
        grep -qxF -- "$option" <<<"$accepted" || fail "$name: $page names '$option', which $name does not take"
    done
done
exit $failed
