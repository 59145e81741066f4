#!/bin/sh
# Reads back the trees that sample_writer wrote, with dtc and fdtget.
# Usage: check_written_trees.sh DIR FIXTURE_DIR
set -u
dir=$1
fixtures=$2
fail=0

# expect WHAT EXPECTED ACTUAL
expect() {
	if [ "$2" != "$3" ]; then
		echo "FAIL: $1: expected '$2', got '$3'"
		fail=1
	fi
}

for t in fresh copied virt-edited; do
	if ! dtc -q -I dtb -O dts -o "$dir/$t.dts" "$dir/$t.dtb"; then
		echo "FAIL: dtc cannot read $t.dtb"
		fail=1
	fi
	expect "$t: reservations" "" "$(grep /memreserve/ "$dir/$t.dts")"
done

for t in fresh copied; do
	expect "$t: mmap-start" "0 5e000000" "$(fdtget -t x "$dir/$t.dtb" /chosen vorel,uefi-mmap-start)"
	expect "$t: mmap-size" "1e0" "$(fdtget -t x "$dir/$t.dtb" /chosen vorel,uefi-mmap-size)"
	expect "$t: desc-size" "30" "$(fdtget -t x "$dir/$t.dtb" /chosen vorel,uefi-mmap-desc-size)"
	expect "$t: desc-ver" "1" "$(fdtget -t x "$dir/$t.dtb" /chosen vorel,uefi-mmap-desc-ver)"
done

f=$dir/fresh.dtb
expect "fresh: root cells" "2 2" "$(fdtget "$f" / '#address-cells') $(fdtget "$f" / '#size-cells')"
expect "fresh: bootargs" "console=ttyAMA0 root=/dev/vda" "$(fdtget "$f" /chosen bootargs)"
expect "fresh: initrd" "0 fff00000 1 100000" \
	"$(fdtget -t x "$f" /chosen vorel,initrd-start) $(fdtget -t x "$f" /chosen vorel,initrd-end)"
expect "fresh: system table" "0 5f6e7000" "$(fdtget -t x "$f" /chosen vorel,uefi-system-table)"
expect "fresh: nodes" "chosen" "$(fdtget -l "$f" /)"
expect "fresh: version" "17" "$(fdtdump "$f" 2>/dev/null | sed -n 's/^\/\/ version:[[:space:]]*//p')"

c=$dir/copied.dtb
expect "copied: bootargs kept" "root=/dev/vda" "$(fdtget "$c" /chosen bootargs)"
expect "copied: initrd kept" "0 44000000" "$(fdtget -t x "$c" /chosen vorel,initrd-start)"
expect "copied: memory" "0 40000000 0 10000000" "$(fdtget -t x "$c" /memory@40000000 reg)"

v=$dir/virt-edited.dtb
expect "virt: new node" "vorel,test" "$(fdtget "$v" /chosen/vorel-test@0 compatible)"
expect "virt: usable" "0 40000000 0 8000000" "$(fdtget -t x "$v" /memory@40000000 vorel,usable-memory)"
expect "virt: model" "vorel edited virt" "$(fdtget "$v" / model)"
expect "virt: cpus kept" "$(fdtget -l "$fixtures/virt.dtb" /cpus)" "$(fdtget -l "$v" /cpus)"
expect "virt: nodes kept" "$(dtc -q -I dtb -O dts "$fixtures/virt.dtb" | grep -c '{$')" \
	"$(($(grep -c '{$' "$dir/virt-edited.dts") - 1))"

[ $fail = 0 ] && echo "all written trees read back"
exit $fail
