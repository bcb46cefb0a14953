# How the shell tests wait (source this file). A test waits for the condition it
# needs, with a generous limit, and says what never came; it never sleeps for a
# fixed time. This file is the only place in the shell tests that paces itself
# by the clock.

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; after SECONDS
# without success prints "never came within SECONDS s: WHAT" and returns 1.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        if ((SECONDS >= end)); then
            echo "never came within $limit s: $what" >&2
            return 1
        fi
        sleep 0.02
    done
}

# watch_that_nothing_happens SECONDS WHAT COMMAND...: runs COMMAND for SECONDS;
# returns 1 (saying WHAT happened) as soon as it succeeds, 0 if it never did.
# For the tests whose point is that an input changes nothing.
watch_that_nothing_happens() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    while ((SECONDS < end)); do
        if "$@"; then
            echo "happened, and should not have: $what" >&2
            return 1
        fi
        sleep 0.02
    done
    ! "$@"
}
