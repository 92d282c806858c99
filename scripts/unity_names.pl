#!/usr/bin/perl
# Prints the file-local names of C++ sources, one "<file>\t<scope>\t<name>\t<line>" a line, for
# scripts/check-unity-names. A file-local name is one a unity batch would see twice when two
# sources of one target declare it: what an unnamed namespace declares (functions, classes,
# enumerations and their unscoped enumerators, variables, aliases, logging categories), and at
# namespace scope of a source file: static functions and variables, const, constexpr and inline
# variables and functions, classes defined there, using aliases and typedefs, Q_GLOBAL_STATIC.
# The scope is the path of named namespaces around the name ("" for the global one). Member
# definitions (a qualified name) and declarations inside a body are not file-local names.
# Usage: unity_names.pl FILE...
use strict;
use warnings;

# The source with comments, literals and preprocessor lines blanked out (lines kept).
sub clean {
  my ($text) = @_;
  my $out = '';
  my $n = length $text;
  my $i = 0;
  my $line_start = 1;
  while ($i < $n) {
    my $c = substr($text, $i, 1);
    my $two = substr($text, $i, 2);
    if ($line_start && $c eq '#') {
      # A preprocessor line with its continuations.
      while ($i < $n) {
        my $d = substr($text, $i, 1);
        if ($d eq "\\" && substr($text, $i + 1, 1) eq "\n") { $out .= " \n"; $i += 2; next; }
        last if $d eq "\n";
        $out .= ' ';
        $i++;
      }
      next;
    }
    if ($c eq "\n") { $out .= "\n"; $i++; $line_start = 1; next; }
    if ($c =~ /\s/) { $out .= $c; $i++; next; }
    $line_start = 0;
    if ($two eq '//') {
      while ($i < $n && substr($text, $i, 1) ne "\n") { $out .= ' '; $i++; }
      next;
    }
    if ($two eq '/*') {
      my $end = index($text, '*/', $i + 2);
      $end = $n - 2 if $end < 0;
      my $chunk = substr($text, $i, $end + 2 - $i);
      $chunk =~ s/[^\n]/ /g;
      $out .= $chunk;
      $i = $end + 2;
      next;
    }
    if ($c eq '"' || $c eq "'") {
      # A raw string: R"delim( ... )delim", with any encoding prefix before it.
      if ($c eq '"' && $out =~ /(?:^|[^A-Za-z0-9_])(?:u8|u|U|L)?R$/) {
        my $open = index($text, '(', $i);
        my $delim = substr($text, $i + 1, $open - $i - 1);
        my $end = index($text, ")$delim\"", $open);
        $end = $n - length($delim) - 2 if $end < 0;
        my $chunk = substr($text, $i, $end + length($delim) + 2 - $i);
        $chunk =~ s/[^\n]/ /g;
        $out .= '""' . substr($chunk, 2);
        $i = $end + length($delim) + 2;
        next;
      }
      # A digit separator (1'000) is no literal.
      if ($c eq "'" && $out =~ /[0-9A-Fa-f]$/ && substr($text, $i + 1, 1) =~ /[0-9A-Fa-f]/) {
        $out .= ' ';
        $i++;
        next;
      }
      $out .= $c;
      $i++;
      while ($i < $n) {
        my $d = substr($text, $i, 1);
        if ($d eq "\\") { $out .= '  '; $i += 2; next; }
        if ($d eq $c) { $out .= $c; $i++; last; }
        $out .= ($d eq "\n" ? "\n" : ' ');
        $i++;
      }
      next;
    }
    $out .= $c;
    $i++;
  }
  return $out;
}

my @TOKENS;
my @LINES;

sub tokenize {
  my ($text) = @_;
  @TOKENS = ();
  @LINES = ();
  my $line = 1;
  while ($text =~ /\G(?:(\s+)|([A-Za-z_][A-Za-z0-9_]*)|(::|->|\[\[|\]\]|[0-9][0-9A-Za-z_.]*|"[^"\n]*"|'[^'\n]*'|.))/gcs) {
    if (defined $1) { $line += ($1 =~ tr/\n//); next; }
    push @TOKENS, defined $2 ? $2 : $3;
    push @LINES, $line;
  }
}

my $file;
my $is_header;

sub emit {
  my ($scope, $name, $line) = @_;
  print join("\t", $file, $scope, $name, $line), "\n";
}

# Index just after the bracket that closes the one at $i (any of ( [ {).
sub skip_balanced {
  my ($i) = @_;
  my $depth = 0;
  for (; $i < @TOKENS; $i++) {
    my $t = $TOKENS[$i];
    if ($t eq '(' || $t eq '[' || $t eq '{' || $t eq '[[') { $depth++; }
    elsif ($t eq ')' || $t eq ']' || $t eq '}' || $t eq ']]') { $depth--; return $i + 1 if $depth == 0; }
  }
  return $i;
}

my %KEYWORDS = map { $_ => 1 } qw(
  static const constexpr consteval constinit inline extern volatile mutable thread_local virtual
  explicit friend typename template class struct union enum auto signed unsigned void bool char
  short int long float double noexcept operator decltype return using namespace typedef
  final override nodiscard maybe_unused);

# Reads the declaration from $from to $to (exclusive) at namespace scope and reports its name.
sub declaration {
  my ($from, $to, $scope, $unnamed, $has_body) = @_;
  my @t = @TOKENS[$from .. $to - 1];
  my @l = @LINES[$from .. $to - 1];
  return unless @t;
  # Attributes and template heads.
  while (@t) {
    if ($t[0] eq '[[') {
      my $d = 0;
      while (@t) { my $x = shift @t; shift @l; $d++ if $x eq '[['; $d-- if $x eq ']]'; last if $d == 0; }
      next;
    }
    if ($t[0] eq 'template' && @t > 1 && $t[1] eq '<') {
      shift @t; shift @l;
      my $d = 0;
      while (@t) { my $x = shift @t; shift @l; $d++ if $x eq '<'; $d-- if $x eq '>'; $d -= 2 if $x eq '>>'; last if $d <= 0; }
      next;
    }
    last;
  }
  return unless @t;
  my $first = $t[0];
  return if $first eq 'static_assert' || $first eq 'namespace' || $first eq 'friend';
  # Unit tests: a suite's case is a class of its own.
  if ($first =~ /^(?:TEST|TEST_F|TEST_P|TYPED_TEST)$/ && @t >= 6 && $t[1] eq '(') {
    emit($scope, "$t[2].$t[4]", $l[0]);
    return;
  }
  if ($first eq 'Q_GLOBAL_STATIC' || $first eq 'Q_GLOBAL_STATIC_WITH_ARGS') {
    my ($d, $arg) = (0, 0);
    for my $k (1 .. $#t) {
      $d++ if $t[$k] eq '(' || $t[$k] eq '<';
      $d-- if $t[$k] eq ')' || $t[$k] eq '>';
      $arg++ if $t[$k] eq ',' && $d == 1;
      if ($arg == 1 && $t[$k] =~ /^[A-Za-z_]\w*$/ && $t[$k - 1] eq ',') { emit($scope, $t[$k], $l[$k]); return; }
    }
    return;
  }
  if ($first eq 'Q_LOGGING_CATEGORY' && @t > 2) {
    emit($scope, $t[2], $l[2]) if $unnamed;
    return;
  }
  return if $first =~ /^[A-Z][A-Z0-9_]+$/;    # other macros
  my %spec = ();
  if ($first eq 'using') {
    # using Name = type;  (using namespace X; and using X::y; declare nothing of their own)
    emit($scope, $t[1], $l[1]) if @t > 2 && $t[1] =~ /^[A-Za-z_]\w*$/ && $t[2] eq '=';
    return;
  }
  if ($first eq 'typedef') {
    my $name;
    my $d = 0;
    for my $k (1 .. $#t) {
      $d++ if $t[$k] eq '(' || $t[$k] eq '<' || $t[$k] eq '[';
      $d-- if $t[$k] eq ')' || $t[$k] eq '>' || $t[$k] eq ']';
      $name = $k if $t[$k] =~ /^[A-Za-z_]\w*$/ && !$KEYWORDS{$t[$k]};
    }
    # typedef void (*Callback)(int); names the identifier after "(*".
    for my $k (1 .. $#t - 2) { if ($t[$k] eq '(' && $t[$k + 1] eq '*') { $name = $k + 2; last; } }
    emit($scope, $t[$name], $l[$name]) if defined $name;
    return;
  }
  # Leading specifiers.
  my $k = 0;
  while ($k < @t && $t[$k] =~ /^(?:static|const|constexpr|consteval|constinit|inline|extern|thread_local|volatile|mutable)$/) {
    $spec{$t[$k]} = 1;
    $k++;
  }
  return if $spec{extern};
  # class/struct/union/enum definitions.
  if ($k < @t && $t[$k] =~ /^(?:class|struct|union|enum)$/) {
    my $kind = $t[$k];
    my $scoped = 0;
    $k++;
    if ($kind eq 'enum' && $k < @t && ($t[$k] eq 'class' || $t[$k] eq 'struct')) { $scoped = 1; $k++; }
    while ($k < @t && $t[$k] eq '[[') { $k++ while $k < @t && $t[$k] ne ']]'; $k++; }
    my $name = ($k < @t && $t[$k] =~ /^[A-Za-z_]\w*$/ && !$KEYWORDS{$t[$k]}) ? $k : undef;
    # A specialisation (Name<...>) or a qualified name (Outer::Inner) is no new name.
    return if defined $name && $name + 1 < @t && ($t[$name + 1] eq '<' || $t[$name + 1] eq '::');
    if ($has_body) {
      if ($unnamed || !$is_header) {
        emit($scope, $t[$name], $l[$name]) if defined $name;
        if ($kind eq 'enum' && !$scoped) { return 'enumerators'; }
      }
      return $kind eq 'enum' ? undef : 'type';
    }
    # A declaration only: "struct X;" declares, "struct X x;" is a variable of that type.
    return unless defined $name;
    $k = $name + 1;
    return if $k >= @t;
  }
  # A function or a variable: the name before the first "(" or "=" outside brackets, or the last
  # name when neither comes.
  my ($depth, $angle) = (0, 0);
  my ($name, $is_function);
  my $last;
  for (my $j = $k; $j < @t; $j++) {
    my $x = $t[$j];
    if ($x eq 'operator') {
      $name = $j;
      $is_function = 1;
      last;
    }
    if ($depth == 0 && $angle == 0) {
      if ($x eq '(') {
        # "(" after a name starts the parameters; "(" after a type opens a declarator ("(*f)").
        if (defined $last && $last == $j - 1) { $name = $last; $is_function = 1; last; }
      }
      if ($x eq '=' || $x eq '{' || $x eq '[' || $x eq ':' || $x eq ';' || $x eq ',') {
        $name = $last if defined $last && $last == $j - 1;
        last if defined $name;
      }
    }
    if ($x eq '(' || $x eq '[') { $depth++; next; }
    if ($x eq ')' || $x eq ']') { $depth--; next; }
    if ($x eq '<') { $angle++; next; }
    if ($x eq '>') { $angle-- if $angle > 0; next; }
    if ($x eq '>>') { $angle -= 2; $angle = 0 if $angle < 0; next; }
    $last = $j if $depth == 0 && $angle == 0 && $x =~ /^[A-Za-z_]\w*$/ && !$KEYWORDS{$x};
  }
  $name = $last if !defined $name && defined $last && $last == $#t;
  return unless defined $name;
  # A qualified name defines a member or a namespace's entity declared elsewhere.
  return if $name > 0 && $t[$name - 1] eq '::';
  my $text = $t[$name];
  if ($t[$name] eq 'operator') {
    $text = 'operator';
    for (my $j = $name + 1; $j < @t && $t[$j] ne '('; $j++) { $text .= $t[$j]; }
    $text .= '()' if $name + 2 < @t && $t[$name + 1] eq '(' && $t[$name + 2] eq ')';
  }
  return if $text eq 'main' && !$unnamed;
  # GoogleTest's printer hook, found by argument-dependent lookup on each source's own case type:
  # overloads of distinct file-local types never meet.
  return if $text eq 'PrintTo';
  my $local = $unnamed || $spec{static};
  if (!$local && !$is_header) {
    # Internal or inline linkage: const and constexpr variables, inline and constexpr functions.
    $local = $spec{inline} || $spec{constexpr} || $spec{consteval} || (!$is_function && $spec{const});
  }
  emit($scope, $text, $l[$name]) if $local;
  return;
}

for my $path (@ARGV) {
  open(my $fh, '<', $path) or die "unity_names.pl: cannot read $path: $!\n";
  local $/;
  my $text = <$fh>;
  close $fh;
  $file = $path;
  $is_header = $path =~ /\.(?:h|hpp|hh)$/;
  tokenize(clean($text));
  # The scope stack: each entry [kind, name], kind "ns" (named), "anon" or "extern".
  my @stack = ();
  my $start = 0;
  my $i = 0;
  while ($i < @TOKENS) {
    my $t = $TOKENS[$i];
    my @names = map { $_->[1] } grep { $_->[0] eq 'ns' } @stack;
    my $scope = join('::', @names);
    my $unnamed = grep { $_->[0] eq 'anon' } @stack;
    if ($t eq ';') {
      declaration($start, $i, $scope, $unnamed, 0);
      $i++;
      $start = $i;
      next;
    }
    if ($t eq '}') {
      pop @stack;
      $i++;
      $start = $i;
      next;
    }
    if ($t eq '{') {
      my @head = @TOKENS[$start .. $i - 1];
      my $h = join(' ', @head);
      if ($h =~ /^(?:inline )?namespace$/) { push @stack, ['anon', '']; $i++; $start = $i; next; }
      if ($h =~ /^(?:inline )?namespace ((?:[A-Za-z_]\w*(?: :: )?)+)$/) {
        my $ns = $1;
        $ns =~ s/ :: /::/g;
        push @stack, ['ns', $ns];
        $i++;
        $start = $i;
        next;
      }
      if ($h =~ /^extern "[^"]*"$/) { push @stack, ['extern', '']; $i++; $start = $i; next; }
      my $what = declaration($start, $i, $scope, $unnamed, 1);
      # A function body ends its declaration; a class body or an initialiser runs to its ";".
      my $is_function_body = !defined $what && grep { $_ eq ")" } @head;
      my $has_assign = 0;
      for my $k (0 .. $#head) {
        last if $head[$k] eq "(" || $head[$k] eq "operator";
        if ($head[$k] eq "=") { $has_assign = 1; last; }
      }
      my $end = skip_balanced($i);
      if (defined $what && $what eq 'enumerators') {
        # An unscoped enumeration's enumerators are names of the scope around it.
        my $d = 0;
        my $expect = 1;
        for my $j ($i + 1 .. $end - 2) {
          my $x = $TOKENS[$j];
          $d++ if $x eq '(' || $x eq '{' || $x eq '[';
          $d-- if $x eq ')' || $x eq '}' || $x eq ']';
          next if $d;
          if ($expect && $x =~ /^[A-Za-z_]\w*$/) { emit($scope, $x, $LINES[$j]); $expect = 0; }
          $expect = 1 if $x eq ',';
        }
      }
      $i = $end;
      if (defined $what || $has_assign || !$is_function_body) {
        $i++ while $i < @TOKENS && $TOKENS[$i] ne ';' && $TOKENS[$i] ne '}';
        $i++ if $i < @TOKENS && $TOKENS[$i] eq ';';
      }
      $start = $i;
      next;
    }
    # Parentheses hold no scope (a default argument "= {}", a lambda in an argument).
    if ($t eq "(") { $i = skip_balanced($i); next; }
    # A macro invocation that ends without ";" (Q_LOGGING_CATEGORY(...), Q_DECLARE_METATYPE(...)).
    if ($i == $start && $t =~ /^[A-Z][A-Z0-9_]+$/ && $i + 1 < @TOKENS && $TOKENS[$i + 1] eq '(') {
      my $end = skip_balanced($i + 1);
      my $next = $end < @TOKENS ? $TOKENS[$end] : ';';
      if ($next ne '{' && $next ne ';' && $next !~ /^(?:const|noexcept|override|final|->)$/) {
        declaration($i, $end, $scope, $unnamed, 0);
        $i = $end;
        $start = $i;
        next;
      }
    }
    $i++;
  }
}
