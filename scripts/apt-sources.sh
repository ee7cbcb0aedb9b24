# Sourced by scripts/setup and scripts/sysroot: private apt states that take
# their archives from the machine's own apt configuration, whatever mirror it
# names, and leave the machine's package state alone.

# Writes the machine's sources into folder $1 as type $2 ("deb" or "deb-src"):
# $1/sources.list from the one-line files (/etc/apt/sources.list, *.list) and
# $1/sources.list.d/machine.sources from the deb822 files (*.sources). Every
# enabled binary entry (and for "deb-src" also every source entry) is kept with
# its options (keyring, architectures) and given the asked type; disabled
# entries are left out.
apt_sources_write() {
  local out=$1 type=$2
  local etc=${APT_SOURCES_ETC:-/etc/apt}
  mkdir -p "$out/sources.list.d"
  rm -f "$out/sources.list.d/"*.sources
  local one_line=() deb822=() f
  [ -f "$etc/sources.list" ] && one_line+=("$etc/sources.list")
  for f in "$etc/sources.list.d/"*.list; do [ -f "$f" ] && one_line+=("$f"); done
  for f in "$etc/sources.list.d/"*.sources; do [ -f "$f" ] && deb822+=("$f"); done

  : >"$out/sources.list"
  if [ ${#one_line[@]} -gt 0 ]; then
    # "deb [options] uri suite components": the type becomes the asked one;
    # repeated lines (a deb and a deb-src of one archive) are written once.
    awk -v type="$type" '
      { sub(/#.*/, "") }
      $1 == "deb" || ($1 == "deb-src" && type == "deb-src") {
        $1 = type
        if (!seen[$0]++) print
      }' "${one_line[@]}" >"$out/sources.list"
  fi
  if [ ${#deb822[@]} -gt 0 ]; then
    # Stanzas separated by blank lines; a field goes on over lines that begin
    # with a blank; "#" lines are comments. The Types field is replaced, an
    # "Enabled: no" stanza dropped.
    awk -v type="$type" '
      function flush() {
        if (n > 0 && hasType && enabled) {
          if (printed++) print ""
          print "Types: " type
          for (i = 1; i <= n; i++) print lines[i]
        }
        n = 0; hasType = 0; enabled = 1; field = ""
      }
      BEGIN { n = 0; hasType = 0; enabled = 1; printed = 0 }
      FNR == 1 { flush() }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (field != "types") lines[++n] = $0; next }
      {
        split($0, kv, ":")
        field = tolower(kv[1])
        value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (field == "types") {
          if (value ~ /(^|[ \t])deb([ \t]|$)/ || (type == "deb-src" && value ~ /deb-src/)) hasType = 1
          next
        }
        if (field == "enabled" && tolower(value) == "no") enabled = 0
        lines[++n] = $0
      }
      END { flush() }' "${deb822[@]}" >"$out/sources.list.d/machine.sources"
  fi
  if ! grep -qs . "$out/sources.list" "$out/sources.list.d/machine.sources"; then
    echo "apt-sources: no deb entries in $etc/sources.list or $etc/sources.list.d" >&2
    return 1
  fi
}

# Fills the array apt_opts with the options of a private apt state in folder $1
# (sources written by apt_sources_write, its own lists, cache and status).
# Further "-o" options may follow as arguments.
apt_private_opts() {
  local dir=$1
  shift
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  [ -f "$dir/status" ] || : >"$dir/status"
  apt_opts=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/sources.list.d"
            -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
            -o "Dir::State::status=$dir/status" -o "APT::Get::List-Cleanup=0"
            -o "APT::Sandbox::User=root" "$@")
}
