# Shared by the stand-ins: what the real commands print (to standard error) for a file they cannot read.
# $1: the file. An empty file: libmdb's own lines; any other file without a fixture folder: nothing here (each command
# prints its own line).
refuse_empty_file() {
    if [ -f "$1" ] && [ ! -s "$1" ]; then
        printf 'offset 4096 is beyond EOF\nmdb_read_table: Unable to read page 2\nUnable to read table MSysObjects\n' >&2
        return 0
    fi
    return 1
}
