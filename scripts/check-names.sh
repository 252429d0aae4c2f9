#!/usr/bin/env bash
# Fails when a class of src/ or tools/ breaks the naming rule of
# doc/DEVELOPING.md ("Names"): every dialog (a class derived from QDialog) is
# named C…Dlg, only dialogs end in Dlg, and every other class with the C
# prefix is one of the names that section lists; the rest are helpers with
# plain names. A new C name goes into that list first.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find src tools -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exec perl -e '
    my ($doc, @files) = @ARGV;
    open(my $in, "<", $doc) or die "name check: $doc: $!\n";
    my $text = do { local $/; <$in> };
    my ($names) = $text =~ /^## Names\n(.*?)^## /ms or die "name check: no Names section in $doc\n";
    my %known = map { $_ => 1 } $names =~ /`(C[A-Z]\w*)`/g;
    my $status = 0;
    for my $file (@files) {
        open(my $fh, "<", $file) or die "name check: $file: $!\n";
        my $code = do { local $/; <$fh> };
        $code =~ s{/\*.*?\*/}{ }gs;
        $code =~ s{//[^\n]*}{}g;
        while ($code =~ /\b(enum\s+)?class\s+([A-Za-z_]\w*)(?:\s+final)?\s*(?::([^{;]*))?\{/g) {
            next if $1;
            my ($name, $bases) = ($2, $3 // "");
            my $line = 1 + (substr($code, 0, $-[0]) =~ tr/\n//);
            my $dialog = $bases =~ /\bQDialog\b/;
            my $problem;
            if ($dialog) {
                $problem = "a dialog is named C...Dlg" unless $name =~ /^C[A-Z]\w*Dlg$/;
            } elsif ($name =~ /Dlg$/) {
                $problem = "only a dialog (derived from QDialog) ends in Dlg";
            } elsif ($name =~ /^C[A-Z][a-z]/ && !$known{$name}) {
                $problem = "a helper has a plain name (the C names are listed in $doc, Names)";
            }
            if ($problem) {
                print "name check: $file:$line: class $name: $problem\n";
                $status = 1;
            }
        }
    }
    exit $status;
' doc/DEVELOPING.md "${files[@]}"
