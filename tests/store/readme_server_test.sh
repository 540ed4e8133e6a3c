#!/usr/bin/env bash
# The README's steps for a shared PostgreSQL server, followed as written: a throwaway cluster with TLS (a
# self-signed authority made here signs the server's certificate) that takes only hostssl connections with
# scram-sha-256 passwords on 127.0.0.1, on a free port picked now. The commands of step 1, the pg_hba line of step 2
# and the connection string of step 3 are read out of README.md itself; only the example's server name, network,
# port and certificate path are replaced by this cluster's. Then step 4 as the administrator role, and the proof that
# the program's role works (stores and scores tests, exports, reads the log) and cannot change or delete log rows.
#   readme_server_test.sh README.md VENDROX-ADMIN VENDROX-SCORE VENDROX-STORE-WORKER
set -euo pipefail

readme=$(realpath "$1")
admin=$(realpath "$2")
score=$(realpath "$3")
worker=$(realpath "$4")

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -n "$bindir" ] || fail "no PostgreSQL server under /usr/lib/postgresql"
export PATH="$bindir:$PATH"

dir=$(mktemp -d /tmp/vendrox-tls-XXXXXX)
root=$(id -u)
as_server() {
    if [ "$root" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
cleanup() {
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_server pg_ctl -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
if [ "$root" -eq 0 ]; then
    chown postgres: "$dir"
fi

# The README's `sudo -u postgres COMMAND`: the cluster's superuser "postgres" on its Unix socket. A --pwprompt is
# answered from standard input with the password "pw-ROLE", away from any terminal.
sudo() {
    [ "$1" = -u ] && [ "$2" = postgres ] || fail "unexpected sudo $*"
    shift 2
    local run=(env PGUSER=postgres "$@")
    if [ "$root" -eq 0 ]; then
        run=(runuser -u postgres -- "$@")
    fi
    if [[ " $* " == *" --pwprompt "* ]]; then
        local role=${!#}
        printf 'pw-%s\npw-%s\n' "$role" "$role" | setsid -w "${run[@]}"
    else
        "${run[@]}" </dev/null
    fi
}

# The authority and the server's certificate for the name localhost.
(
    cd "$dir"
    openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -keyout ca.key -out ca.crt \
        -days 2 -subj "/CN=Vendrox test authority" 2>/dev/null
    openssl req -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -keyout server.key -out server.csr \
        -subj "/CN=localhost" 2>/dev/null
    printf 'subjectAltName=DNS:localhost\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 \
        -extfile server.ext 2>/dev/null
    chmod 600 server.key
    if [ "$root" -eq 0 ]; then
        chown postgres: server.key server.crt
    fi
)

as_server initdb -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; fail "initdb"; }

# Step 2's pg_hba line, with the practice network replaced by 127.0.0.1; the superuser only on the Unix socket.
hba=$(grep -o 'hostssl [^`]*' "$readme") || fail "README has no hostssl line"
[ "$(printf '%s\n' "$hba" | wc -l)" -eq 1 ] || fail "README has more than one hostssl line"
[[ "$hba" == *" scram-sha-256" ]] || fail "README's hostssl line does not ask for scram-sha-256: $hba"
network=$(printf '%s\n' "$hba" | awk '{print $4}')
printf 'local all postgres trust\n%s\n' "${hba/$network/127.0.0.1/32}" >"$dir/data/pg_hba.conf"

# A free port, picked now: the server is started again on another one if this one was taken meanwhile.
started=0
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        continue # something answers there
    fi
    if as_server pg_ctl -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c ssl=on -c ssl_cert_file=$dir/server.crt -c ssl_key_file=$dir/server.key -c fsync=off" \
        start >/dev/null; then
        started=1
        break
    fi
done
[ "$started" = 1 ] || { cat "$dir/server.log" >&2; fail "the server did not start"; }
export PGHOST=$dir PGPORT=$port

# Step 1, every command of its code block as written.
step1=$(awk '/^1\. On the server/ {on = 1} on && /```sh/ {block = 1; next} block && /```/ {exit} block {print}' "$readme")
[ -n "$step1" ] || fail "README's step 1 has no commands"
while IFS= read -r command; do
    echo "step 1: $command"
    eval "$command" || fail "step 1: $command"
done < <(printf '%s\n' "$step1" | sed -e 's/^ *//' | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta')

# Step 3's settings, for the program's role, and the same for the administrator role in a folder of its own (step 4).
connection=$(grep -m1 -o 'ConnectionString="[^"]*"' "$readme") || fail "README has no ConnectionString"
for example in 'Servername=db.praksis.lan' 'Port=5432' 'SSLmode=verify-full' 'pqopt={sslrootcert=/etc/vendrox/ca.crt}'; do
    [[ "$connection" == *"$example"* ]] || fail "README's connection string lacks $example: $connection"
done
connection=${connection/db.praksis.lan/localhost}
connection=${connection/Port=5432/Port=$port}
connection=${connection//\/etc\/vendrox\/ca.crt/$dir/ca.crt}
settings() { # settings FOLDER ROLE CONNECTION
    mkdir -p -m 0700 "$1/vendrox"
    printf '[Database]\n%s\nDatabaseUser=%s\nDatabasePassword=pw-%s\n' "$3" "$2" "$2" >"$1/vendrox/vendrox.conf"
    chmod 600 "$1/vendrox/vendrox.conf"
}
settings "$dir/workstation" vendrox "$connection"
settings "$dir/administrator" vendrox_admin "$connection"
settings "$dir/no-authority" vendrox "${connection/;pqopt=\{*\}/}"
mkdir -m 0700 "$dir/home" "$dir/work"
cd "$dir/work"
as_admin() { HOME="$dir/home" XDG_CONFIG_HOME="$dir/administrator" "$@"; }
as_program() { HOME="$dir/home" XDG_CONFIG_HOME="$dir/workstation" "$@"; }

# Step 4, as the administrator role.
as_admin "$admin" demo >"$dir/demo.out" || fail "vendrox-admin demo as the administrator role"
printf 'hemmelig\n' | as_admin "$admin" user add kari --password-stdin >/dev/null || fail "user add"
as_admin "$admin" grant vendrox >"$dir/grant.out" || fail "vendrox-admin grant vendrox"
grep -q 'ACCESS_LOG' "$dir/grant.out" || fail "grant did not say what it gave on the log: $(cat "$dir/grant.out")"

# The program's role: connects over TLS with the authority's certificate, finds the log protected, and works.
as_program "$admin" user list >"$dir/list.out" 2>"$dir/list.err" || fail "user list as the program's role: $(cat "$dir/list.err")"
grep -qx 'kari' "$dir/list.out" || fail "user list: $(cat "$dir/list.out")"
! grep -q 'ikke beskyttet' "$dir/list.err" || fail "the program's role was warned that the log is not protected"
as_admin "$admin" user list >/dev/null 2>"$dir/admin.err" || fail "user list as the administrator role"
grep -q 'ikke beskyttet' "$dir/admin.err" || fail "the administrator role, which owns the log, was not warned"

as_program "$worker" store 2 1 >"$dir/store.out" || fail "storing tests as the program's role: $(cat "$dir/store.out")"
[ "$(grep -c '^stored ' "$dir/store.out")" -eq 2 ] || fail "store: $(cat "$dir/store.out")"
printf 'ID\tBORNDATE\tTESTDATE\tLM_I_A_Enhet\tAnsikten_I\n1\t1950-06-15\t2004-03-05\t12\t40\n' >input.tsv
as_program "$score" --utf8 input.tsv >scored.tsv || fail "vendrox-score as the program's role"
[ "$(wc -l <scored.tsv)" -eq 2 ] || fail "vendrox-score wrote $(wc -l <scored.tsv) lines"
as_program "$admin" export --utf8 export.txt >/dev/null || fail "export as the program's role"
[ "$(wc -l <export.txt)" -eq 3 ] || fail "the export holds $(wc -l <export.txt) lines, not a header and two tests"
as_program "$admin" log >log.tsv || fail "vendrox-admin log as the program's role"
[ "$(grep -c $'\tstore\t' log.tsv)" -eq 2 ] || fail "the log lacks the two stores: $(cat log.tsv)"
rows=$(wc -l <log.tsv)

# The log cannot be changed or emptied by the program's role; and nothing gets in without TLS or the authority.
program_sql() {
    PGPASSWORD=pw-vendrox PGSSLMODE=verify-full PGSSLROOTCERT="$dir/ca.crt" HOME="$dir/home" \
        psql -h localhost -p "$port" -U vendrox -d vendrox -v ON_ERROR_STOP=1 -qAt -c "$1" 2>&1
}
[ "$(program_sql 'SELECT COUNT(*) FROM ACCESS_LOG')" -eq $((rows - 1)) ] || fail "psql as the program's role"
for sql in 'DELETE FROM ACCESS_LOG' "UPDATE ACCESS_LOG SET DETAIL = 'x'" 'TRUNCATE ACCESS_LOG' 'DROP TABLE ACCESS_LOG' \
    'ALTER TABLE ACCESS_LOG RENAME TO GONE'; do
    out=$(program_sql "$sql") && fail "the program's role could: $sql"
    [[ "$out" == *"permission denied"* || "$out" == *"must be owner"* ]] || fail "$sql: $out"
done
as_program "$admin" log >log-after.tsv
cmp -s log.tsv log-after.tsv || fail "the log changed"

out=$(PGPASSWORD=pw-vendrox PGSSLMODE=disable psql -h 127.0.0.1 -p "$port" -U vendrox -d vendrox -c 'SELECT 1' 2>&1) &&
    fail "a connection without TLS was let in"
[[ "$out" == *"no pg_hba.conf entry"* ]] || fail "without TLS: $out"
out=$(HOME="$dir/home" XDG_CONFIG_HOME="$dir/no-authority" "$admin" user list 2>&1) &&
    fail "a connection without the authority's certificate was let in"
[[ "$out" == *'root certificate file'*'does not exist'* ]] || fail "without sslrootcert: $out"

echo "The README's server steps work as written."
