# Tests that need a tool the build does not (source this file). Without the tool
# a test is skipped, with the tool's name, through ctest's skip code 77; where
# every tool is meant to be there (VISTREL_REQUIRE_TOOLS=1, as scripts/test sets
# it) a missing one is a failure instead, so that nothing is skipped silently.

# require_tool NAME...: returns if every NAME is a command on the PATH (or an
# executable path); otherwise skips or fails the whole test.
require_tool() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 && continue
        if [[ "${VISTREL_REQUIRE_TOOLS:-0}" == 1 ]]; then
            echo "FAILED: $tool is missing, and VISTREL_REQUIRE_TOOLS=1 says every tool is there" >&2
            exit 1
        fi
        echo "SKIPPED: needs $tool, which is not installed" >&2
        exit 77
    done
}
