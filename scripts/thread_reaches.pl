#!/usr/bin/perl
# The call graph behind scripts/check-symbols. Reads object files compiled with one section per
# function and line tables, and prints one line per refused reach:
#   <function>\t<what it reaches>\t<object>\t<the function's source file>
# A function's place is the source file of its first line-table row (the file that defines it,
# header or source). Every function placed in the module's sources (quorvel/src/, and the unity
# and generated sources of its build) is judged, whatever its name or namespace, but those placed
# in quorvel/src/quorvel/shared/async/, which may start, wait and loop. A judged function is
# walked through what it calls in its own object (Qt's, QCoro's and the standard library's inline
# and template code included) but not into shared/async/, nor into another judged function of the
# module defined in another object (that one is judged where it is defined).
# Refused: a thread start, a pool start or wait, an event loop's exec, processEvents or
# sendPostedEvents, a wait on a future, condition, semaphore or thread, a sleep, moveToThread,
# QCoro::waitFor, a static Qt dialog function or a dialog's or drag's exec, an invokeMethod
# handed Qt::BlockingQueuedConnection, the blocking channel hop (BlockingChannelCalls::call),
# and a call of a function of shared/async/ that waits (SerialWorker::waitForDone, its
# destructor), but from a destructor, or from a constructor on its unwinding path only (an owner
# joining its own worker at its teardown, or when its constructor throws). A SerialWorker is an
# owner's member: making one anywhere but in a constructor (a local, a temporary, a new one) is
# refused too, and a constructor that destroys one on its way to returning made a local one.
# The allowed reaches themselves are kept by scripts/check-symbols (function, symbol and place).
use strict;
use warnings;
use File::Temp qw(tempdir);
use Storable qw(store retrieve);

my @objects = @ARGV;
# Functions allowed a reach of their own (judged where they stand, not walked into from their
# callers), each "<mangled name prefix> <place suffix>".
my @allowed = map { [split / /] } grep { $_ ne "" } split /\n/, ($ENV{QV_ALLOWED_FUNCTIONS} // "");
sub allowed_function {
  my ($name, $place) = @_;
  for (@allowed) {
    return 1 if index($name, $_->[0]) == 0 && substr($place, -length($_->[1])) eq $_->[1];
  }
  return 0;
}

my $start_kind = qr/^(?:pthread_create|_ZNSt6thread15_M_start_thread
  |_ZN7QThread(?:5start|16createThreadImpl)
  |_ZN11QThreadPool(?:5start|8tryStart|21startOnReservedThread|C[12]))/x;
my $wait_kind = qr/^(?:pthread_join|pthread_cond_(?:timed|clock)?wait|nanosleep|clock_nanosleep|usleep|sleep
  |_ZNSt6thread4join
  |_ZNSt18condition_variable(?:4wait|10wait_until|17__wait_until_impl)
  |_ZNSt3_V222condition_variable_any
  |_ZNSt28__atomic_futex_unsigned_base19_M_futex_wait_until
  |_ZNSt11this_thread11__sleep_for
  |_ZN7QThread(?:4exec|4wait|6msleep|6usleep|5sleep)
  |_ZN11QThreadPool(?:11waitForDone|D[012])
  |_ZN10QEventLoop(?:4exec|13processEvents)
  |_ZN16QCoreApplication(?:4exec|13processEvents|16sendPostedEvents)
  |_ZN15QGuiApplication4exec|_ZN12QApplication4exec|_ZN7QDialog4exec|_ZN5QMenu4exec|_ZN5QDrag4exec
  |_ZN11QMessageBox(?:11information|8question|7warning|8critical|5about|7aboutQt|4exec)
  |_ZN11QFileDialog\d+get|_ZN12QInputDialog\d+get|_ZN12QColorDialog8getColor|_ZN11QFontDialog7getFont
  |_ZN20QFutureInterfaceBase(?:15waitForFinished|13waitForResult|17waitForNextResult|13waitForResume)
  |_ZN14QWaitCondition4wait|_ZN10QSemaphore(?:7acquire|10tryAcquire)
  |_ZN7QObject12moveToThread|_ZN5QCoro7waitFor)/x;
my $invoke = qr/^_ZN11QMetaObject1[26]invokeMethod/;
# A worker thread's channel call waits for the UI thread's answer: on the UI thread it never
# returns. Refused wherever it is called, but by the one caller check-symbols allows.
my $channel_hop = qr/^_ZN7quorvel20BlockingChannelCalls4call/;
my $worker_made = qr/^_ZN7quorvel12SerialWorkerC[12]/;
my $worker_gone = qr/^_ZN7quorvel12SerialWorkerD[12]/;
# A constructor's own name (not a lambda's or a local class's inside one: those start _ZZ).
my $constructor = qr/^_ZN.*C[12][EI]/;
# QCoro's awaiting of a future reads the result once the future has finished, from the UI
# thread's loop: not walked into.
my $qcoro_await = qr/^_ZZ?NK?5QCoro6detail/;
my $async_place = qr{(?:^|/)quorvel/src/quorvel/shared/async/};
my $module_place = qr{(?:^|/)quorvel/src/|/quorvel/CMakeFiles/[^/]+\.dir/Unity/|/quorvel/[^/]+_autogen/};
# Owners may join their own SerialWorker at their teardown: in their destructor, or where a
# constructor that throws destroys the worker it made (its unwinding path, which ends in
# _Unwind_Resume). %returning_join holds the constructors that destroy a worker on a path that
# returns: that worker was a local one.
my %returning_join;
sub owner_joins {
  my ($obj, $s, $caller, $callee) = @_;
  return 1 if $caller =~ /D[012]Ev$/ && $callee =~ /^_ZN7quorvel12SerialWorker(?:11waitForDone|D[12])/;
  return $caller =~ $constructor && $callee =~ $worker_gone && !$returning_join{$obj}{$s};
}

sub run { my @out = `$_[0]`; die "thread_reaches: $_[0] failed\n" if $?; return @out }

sub normal {  # a path without "." and ".." steps
  my ($p) = @_;
  my @out;
  for my $part (split m{/}, $p) {
    next if $part eq "." || ($part eq "" && @out);
    if ($part eq ".." && @out && $out[-1] ne "..") { pop @out; next }
    push @out, $part;
  }
  return join "/", @out;
}

# The objects are read a few at a time, each in a process of its own that leaves its graph in a
# file.
my $jobs = $ENV{QV_THREAD_REACHES_JOBS} || 2;
my $scratch = tempdir(CLEANUP => 1);
my %graph;
my %running;
for my $i (0 .. $#objects) {
  die "thread_reaches: no object $objects[$i]\n" unless -f $objects[$i];
  if (keys %running >= $jobs) {
    my $done = wait;
    die "thread_reaches: reading $running{$done} failed\n" if $?;
    delete $running{$done};
  }
  my $pid = fork // die "thread_reaches: fork: $!\n";
  if ($pid == 0) {
    store(read_object($objects[$i]), "$scratch/$i");
    exit 0;
  }
  $running{$pid} = $objects[$i];
}
while (keys %running) {
  my $done = wait;
  die "thread_reaches: reading $running{$done} failed\n" if $?;
  delete $running{$done};
}
$graph{ $objects[$_] } = retrieve("$scratch/$_") for 0 .. $#objects;

sub read_object {
  my ($obj) = @_;
  my (%secname, %byname, %target_at, %symsec, %func, %aliases, %edges, %ext, %lines_reloc, %place);
  for (run(qq{readelf -SW "$obj"})) {
    next unless /^\s*\[\s*(\d+)\]\s+(\S+)\s+(\S+)\s+[0-9a-f]+\s+([0-9a-f]+)\s.*\s(\d+)\s+(\d+)\s+\d+\s*$/;
    $secname{$1} = $2;
    $byname{$2} //= $1;
    $target_at{hex($4)} = $6 if $3 eq "RELA";
  }
  for (run(qq{readelf -sW "$obj"})) {
    my @f = split;
    next unless @f >= 8 && $f[0] =~ /^\d+:$/ && $f[6] =~ /^\d+$/;
    next if $f[3] eq "SECTION";
    $symsec{$f[7]} = $f[6];
    next unless $f[3] eq "FUNC";
    $func{$f[6]} //= $f[7];
    push @{ $aliases{$f[6]} }, $f[7];
    die "thread_reaches: $obj holds more than one function in a section (compile with -ffunction-sections)\n"
      if $f[7] ne $func{$f[6]} && $f[4] ne "WEAK" && ($secname{$f[6]} // "") eq ".text";
  }
  my ($sec, $in_lines) = (undef, 0);
  for (run(qq{readelf -rW "$obj"})) {
    if (/^Relocation section '([^']*)' at offset 0x([0-9a-f]+)/) {
      $sec = $target_at{hex($2)};
      $in_lines = defined $sec && $secname{$sec} eq ".debug_line";
      $sec = undef unless defined $sec && $secname{$sec} =~ /^\.text/;
      next;
    }
    my @f = split;
    next unless @f >= 5 && $f[0] =~ /^[0-9a-f]+$/;
    if ($in_lines) {
      $lines_reloc{hex($f[0])} = $f[4] if $f[2] eq "R_X86_64_64";
      next;
    }
    next unless defined $sec;
    my $sym = $f[4];
    my $to = $symsec{$sym} // ($sym =~ /^\./ ? $byname{$sym} : undef);
    if (defined $to) { $edges{$sec}{$to} = 1 if $secname{$to} =~ /^\.text/; next; }
    $ext{$sec}{$sym} = 1;
  }
  # Each sequence of the line table starts at a relocated address: the section it describes.
  my (@dirs, @files, $pending);
  my ($file, $table) = (1, "");
  for (run(qq{readelf --debug-dump=rawline "$obj"})) {
    if (/^\s*Offset:\s/) { @dirs = (); @files = (); $table = ""; next }
    if (/The Directory Table/) { $table = "dirs"; next }
    if (/The File Name Table/) { $table = "files"; next }
    if (/Line Number Statements/) { $table = ""; $file = 1; next }
    if ($table eq "dirs" && /^\s+(\d+)\s+(?:\(.*\):\s+)?(\S.*)$/) { $dirs[$1] = $2; next }
    if ($table eq "files" && /^\s+(\d+)\s+(\d+)\s+(?:\(.*\):\s+)?(\S.*)$/) {
      my ($entry, $dir, $name) = ($1, $2, $3);
      my $d = $dirs[$dir] // "";
      $d = "$dirs[0]/$d" if $d !~ m{^/} && defined $dirs[0] && $dir != 0;
      $files[$entry] = normal("$d/$name");
      next;
    }
    next unless /^\s+\[0x([0-9a-f]+)\]\s+(.*)$/;
    my ($at, $op) = (hex($1), $2);
    if ($op =~ /^Set File Name to entry (\d+)/) { $file = $1; next }
    if ($op =~ /set Address to/) {
      for my $o ($at + 1 .. $at + 4) {
        next unless defined $lines_reloc{$o};
        my $s = $lines_reloc{$o};
        $pending = $symsec{$s} // ($s =~ /^\./ ? $byname{$s} : undef);
        last;
      }
      next;
    }
    if ($op =~ /End of Sequence/) { $file = 1; $pending = undef; next }
    if (defined $pending && ($op =~ /^Copy/ || $op =~ /^Special opcode/)) {
      $place{$pending} //= $files[$file] // "";
      $pending = undef;
    }
  }
  return { secname => \%secname, func => \%func, aliases => \%aliases, edges => \%edges,
           ext => \%ext, place => \%place };
}

print STDERR "read: ", time - $^T, " s\n" if $ENV{QV_THREAD_REACHES_DEBUG};
sub name_of {
  my ($g, $i) = @_;
  return $g->{func}{$i} if defined $g->{func}{$i};
  (my $n = $g->{secname}{$i}) =~ s/^\.text(?:\.(?:unlikely|hot|startup))?\.?//;
  return $n eq "" ? $g->{secname}{$i} : $n;
}
sub place_of { my ($g, $i) = @_; return $g->{place}{$i} // "" }

# The functions of shared/async/ that wait (in their own object, through each other).
my %blocking;
for (my $changed = 1; $changed;) {
  $changed = 0;
  for my $obj (@objects) {
    my $g = $graph{$obj};
    for my $s (keys %{ $g->{place} }) {
      next unless $g->{place}{$s} =~ $async_place;
      my $name = name_of($g, $s);
      # A constructor only destroys what it made when it throws: it never waits for work.
      next if $blocking{$name} || $name =~ /C[12]E/;
      my %seen = ($s => 1);
      my @todo = ($s);
      my $waits = 0;
      while (!$waits && defined(my $t = shift @todo)) {
        for my $x (keys %{ $g->{ext}{$t} || {} }) { $waits = $x if $x =~ $wait_kind || $blocking{$x} }
        for my $u (keys %{ $g->{edges}{$t} || {} }) {
          my $un = name_of($g, $u);
          next if $un =~ $qcoro_await;
          $waits = $un if $blocking{$un};
          push @todo, $u unless $seen{$u}++;
        }
      }
      if ($waits) {
        $blocking{$_} = 1 for $name, @{ $g->{aliases}{$s} || [] };
        $changed = 1;
        print STDERR "blocking: $name by $waits\n" if $ENV{QV_THREAD_REACHES_DEBUG};
      }
    }
  }
}

# Sections that hand Qt::BlockingQueuedConnection (3) to an invokeMethod: the connection type is
# its second, third or fourth integer argument (an empty functor takes no register, a functor of
# two pointers two).
my %blocking_invoke;
for my $obj (@objects) {
  my $g = $graph{$obj};
  my %calls;
  for my $s (keys %{ $g->{ext} }, keys %{ $g->{edges} }) {
    next if ($g->{place}{$s} // "") =~ $async_place;
    my @callees = (keys %{ $g->{ext}{$s} || {} }, map { name_of($g, $_) } keys %{ $g->{edges}{$s} || {} });
    $calls{ $g->{secname}{$s} } = $s if grep { $_ =~ $invoke } @callees;
  }
  next unless %calls;
  my $sections = join " ", map { "-j '$_'" } sort keys %calls;
  my ($s, $three, $call) = (undef, 0, 0);
  for (run(qq{objdump -dr --no-show-raw-insn $sections "$obj"})) {
    if (/^Disassembly of section (\S+):/) { $s = $calls{$1}; ($three, $call) = (0, 0); next }
    next unless defined $s;
    if (/^\s+[0-9a-f]+:\s+R_X86_64_\w+\s+(\S+?)(?:[-+]0x[0-9a-f]+)?$/) {
      (my $target = $1) =~ s/^\.text\.//;
      $blocking_invoke{$obj}{$s} = 1 if $call && $three && $target =~ $invoke;
      ($three, $call) = (0, 0) if $call;
      next;
    }
    next unless /^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$/;
    my ($insn, $args) = ($1, $2);
    $call = $insn =~ /^call/ ? 1 : 0;
    if ($args =~ /,%[er](?:si|dx|cx)$/) { $three = $args =~ /^\$0x3,/ ? 1 : 0 }
  }
}

# Constructors that destroy a SerialWorker: from each such call, is there a path to a return
# (or out of the function by a jump) that does not end in _Unwind_Resume or a throw? Calls that
# never return otherwise (a sanitizer's report) are stepped over: at worst a constructor is
# refused, never let through.
my $unwinds = qr/^(?:_Unwind_Resume|__cxa_rethrow|__cxa_throw|__cxa_end_cleanup|_ZSt9terminatev)\b/;
for my $obj (@objects) {
  my $g = $graph{$obj};
  my %ctors;
  for my $s (keys %{ $g->{place} }) {
    next if $g->{place}{$s} =~ $async_place || name_of($g, $s) !~ $constructor;
    my @callees = (keys %{ $g->{ext}{$s} || {} }, map { name_of($g, $_) } keys %{ $g->{edges}{$s} || {} });
    $ctors{ $g->{secname}{$s} } = $s if grep { $_ =~ $worker_gone } @callees;
  }
  next unless %ctors;
  my $sections = join " ", map { "-j '$_'" } sort keys %ctors;
  my ($s, @code, %at);
  my $judge = sub {
    return unless defined $s;
    for my $i (grep { ($code[$_]{to} // "") =~ $worker_gone } 0 .. $#code) {
      my %seen;
      my @todo = ($i + 1);
      while (defined(my $j = shift @todo)) {
        next if $seen{$j}++;
        if ($j > $#code) { $returning_join{$obj}{$s} = 1; last }
        my ($op, $args, $to) = @{ $code[$j] }{qw(op args to)};
        if ($op =~ /^ret/) { $returning_join{$obj}{$s} = 1; last }
        if ($op =~ /^(?:ud2|hlt|int3)$/) { next }
        if ($op =~ /^call/) { push @todo, $j + 1 unless defined $to && $to =~ $unwinds; next }
        if ($op =~ /^j/) {
          my $target = $args =~ /^([0-9a-f]+) </ && !defined $to ? $at{hex $1} : undef;
          if (!defined $target) { $returning_join{$obj}{$s} = 1; last }  # out of the function
          push @todo, $target;
          push @todo, $j + 1 if $op ne "jmp";
          next;
        }
        push @todo, $j + 1;
      }
      last if $returning_join{$obj}{$s};
    }
  };
  for (run(qq{objdump -dr --no-show-raw-insn $sections "$obj"})) {
    if (/^Disassembly of section (\S+):/) {
      $judge->();
      ($s, @code, %at) = ($ctors{$1});
      next;
    }
    next unless defined $s;
    if (/^\s+[0-9a-f]+:\s+R_X86_64_\w+\s+(\S+?)(?:[-+]0x[0-9a-f]+)?$/) {
      (my $target = $1) =~ s/^\.text\.//;
      $code[-1]{to} = $target if @code;
      next;
    }
    next unless /^\s+([0-9a-f]+):\s+(?:(?:bnd|notrack|rep|repz|repnz|lock|data16)\s+)*(\S+)\s*(.*)$/;
    $at{hex $1} = scalar @code;
    push @code, { op => $2, args => $3 };
  }
  $judge->();
}

print STDERR "blocking and invokes: ", time - $^T, " s\n" if $ENV{QV_THREAD_REACHES_DEBUG};
my %out;
for my $obj (@objects) {
  my $g = $graph{$obj};
  for my $start (keys %{ $g->{place} }) {
    my $place = $g->{place}{$start};
    next if $place !~ $module_place || $place =~ $async_place;
    my $name = name_of($g, $start);
    my %seen = ($start => 1);
    my @todo = ($start);
    my $report = sub { $out{"$name\t$_[0]\t$obj\t$place"} = 1 };
    while (defined(my $s = shift @todo)) {
      my $sname = name_of($g, $s);
      next if $s != $start && allowed_function($sname, place_of($g, $s));
      $report->("QMetaObject::invokeMethod with Qt::BlockingQueuedConnection") if $blocking_invoke{$obj}{$s};
      for my $x (keys %{ $g->{ext}{$s} || {} }) {
        if ($x =~ $start_kind || $x =~ $wait_kind || $x =~ $channel_hop) {
          $report->($x);
        } elsif ($blocking{$x} && !owner_joins($obj, $s, $sname, $x)) {
          $report->($x);
        } elsif ($x =~ $worker_made && $sname !~ $constructor) {
          $report->($x);
        }
      }
      for my $t (keys %{ $g->{edges}{$s} || {} }) {
        my $tn = name_of($g, $t);
        my $tp = place_of($g, $t);
        if ($tp =~ $async_place) {
          $report->($tn) if $blocking{$tn} && !owner_joins($obj, $s, $sname, $tn);
          $report->($tn) if $tn =~ $worker_made && $sname !~ $constructor;
          next;
        }
        if ($tn =~ $channel_hop) {
          $report->($tn);
          next;
        }
        next if $seen{$t}++ || $tn =~ $qcoro_await;
        $report->($tn) if $tn =~ /^_ZN5QCoro7waitFor/;
        push @todo, $t;
      }
    }
  }
}
print "$_\n" for sort keys %out;
