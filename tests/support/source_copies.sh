# Copies of the sources for the tests that build them apart (source this file).

# snapshot_sources ROOT DEST: one copy of the tree as it is now, so that an edit
# during a test changes none of its builds: the files git tracks (with
# uncommitted changes) in a clone, else everything but the build folders.
snapshot_sources() {
    local root=$1 dest=$2
    mkdir -p "$dest"
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$root" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 cp --parents -t "$dest")
    else
        (cd "$root" && tar -c --exclude='./build*' . | tar -x -C "$dest")
    fi
}

# copy_sources SNAPSHOT DEST STAMP: a copy of the snapshot whose files all carry
# the time STAMP, as a release tarball unpacked at another time would.
copy_sources() {
    local snapshot=$1 to=$2 stamp=$3
    mkdir -p "$to"
    cp -r "$snapshot/." "$to"
    find "$to" -exec touch -h -d "$stamp" {} +
}
