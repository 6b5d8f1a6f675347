# Sourced by the build scripts: sets $jobs, how many compiler (and test) processes run at once.
# JOBS=N in the environment limits it; every core by default.
jobs="${JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number of 1 or more (got '$jobs')" >&2
  exit 2
fi
