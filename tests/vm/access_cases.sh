# The package's udev rule under the real systemd-udevd, with "seat" the
# active user of seat0, "scripts" a member of the group plugdev without a
# seat (a script run from ssh, cron or a service) and "other" a user with
# neither; sourced by ledsctl_cases.sh with its set of devices made.

# Which nodes the rule gives the seat's user and the group plugdev: exactly
# the USB nodes with the matrices' IDs (the rule cannot see the usage: the
# 0081 collection on such IDs gets it too).
declare -A SEAT_ACCESS=([m9]=yes [m17]=yes [num5]=yes [m65]=yes [u81]=yes [p15f]=yes [p160]=no [vendor]=no [bt]=no)

for name in m9 m17 num5 m65 u81 p15f p160 vendor bt; do
    begin "udev rule, $name"
    node=${NODE[$name]}
    tags=$(udevadm info --query=property --name="$node" | sed -n 's/^TAGS=//p')
    acl=$(getfacl --omit-header --absolute-names "$node" 2>&1 | grep '^user:seat:' || true)
    mode=$(stat -c '%A %U %G' "$node")
    details+=("$node TAGS=${tags:-none}, ${acl:-no ACL for seat}, $mode")
    if [ "${SEAT_ACCESS[$name]}" = yes ]; then
        grep -q ':uaccess:' <<<"$tags" || problem "no uaccess tag"
        [ "$acl" = "user:seat:rw-" ] || problem "seat has no rw- ACL"
        [ "$(stat -c '%G %a' "$node")" = "plugdev 660" ] || problem "not rw for the group plugdev"
    else
        ! grep -q ':uaccess:' <<<"$tags" || problem "tagged uaccess"
        [ -z "$acl" ] || problem "seat has an ACL"
        [ "$(stat -c %G "$node")" != plugdev ] || problem "given to the group plugdev"
    fi
    end_case
done

# One line of `ledsctl list` and its access field, by node.
access_of() { awk -F'\t' -v node="$1" '$1 == node { print $6 }' <<<"$out"; }

begin "list as the seat's user"
run_as seat ledsctl list
want_status 0
for name in m9 m17 num5 m65 p15f; do
    [ "$(access_of "${NODE[$name]}")" = ok ] || problem "$name listed \"$(access_of "${NODE[$name]}")\", wanted ok"
done
[ "$(access_of "${NODE[bt]}")" = "permission denied" ] || problem "bt listed \"$(access_of "${NODE[bt]}")\", wanted permission denied"
want_err "some devices cannot be opened"
details+=("$(tr '\t\n' ' |' <<<"$out")")
end_case

begin "list as a member of plugdev without a seat"
run_as scripts ledsctl list
want_status 0
for name in m9 m17 num5 m65 p15f; do
    [ "$(access_of "${NODE[$name]}")" = ok ] || problem "$name listed \"$(access_of "${NODE[$name]}")\", wanted ok"
done
[ "$(access_of "${NODE[bt]}")" = "permission denied" ] || problem "bt listed \"$(access_of "${NODE[bt]}")\", wanted permission denied"
details+=("$(tr '\t\n' ' |' <<<"$out")")
end_case

begin "list as another user"
run_as other ledsctl list
want_status 0
for name in m9 m17 num5 m65 p15f bt; do
    [ "$(access_of "${NODE[$name]}")" = "permission denied" ] ||
        problem "$name listed \"$(access_of "${NODE[$name]}")\", wanted permission denied"
done
want_err "some devices cannot be opened"
details+=("$(tr '\t\n' ' |' <<<"$out")")
end_case

# A user the rule lets in gets every USB matrix, and the Bluetooth one refuses.
set_served_by_usb_only() {
    begin "set as $2: the USB matrices served, Bluetooth refused"
    run_as "$1" ledsctl set $ROWS
    want_status 3
    want_err "${NODE[bt]}: permission denied"
    for name in "${!NODE[@]}"; do
        case $name in
            bt) want_received bt ;;
            *) report=$(expected_report "${KIND[$name]}" $ROWS); want_received "$name" $report ;;
        esac
    done
    end_case
}
set_served_by_usb_only seat "the seat's user"
set_served_by_usb_only scripts "a member of plugdev without a seat"

begin "set as another user: refused, nothing sent"
run_as other ledsctl set $ROWS
want_status 3
want_err "permission denied"
want_every_matrix_got $ROWS 0
end_case
