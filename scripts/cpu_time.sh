# Sourced by scripts that report what their stages cost.
# cpu_seconds: sets cpu to the CPU time, user and system, of every command
# this shell has run to its end, with all the processes that each waited for
# (bash's times, in this shell: a subshell would count only its own). A run
# that keeps both cores busy costs its CPU time more than its seconds.
cpu_seconds() {
    local file
    file=$(mktemp)
    times >"$file"
    cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); sum += 60 * t[1] + t[2] } printf "%d", sum }' "$file")
    rm -f "$file"
}
