use std::collections::HashMap;
use std::fmt;
use std::io::{self, Read};

/// A word and how often it appears.
#[derive(Debug, Clone, PartialEq)]
pub struct Count<'a> {
    word: &'a str,
    times: usize,
}

impl fmt::Display for Count<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:>12} {}", self.word, self.times)
    }
}

pub enum Mode {
    Words,
    Lines { skip_empty: bool },
}

fn count<'a>(text: &'a str, mode: &Mode) -> Vec<Count<'a>> {
    let mut map: HashMap<&str, usize> = HashMap::new();
    match mode {
        Mode::Words => {
            for w in text.split_whitespace() {
                *map.entry(w).or_insert(0) += 1;
            }
        }
        Mode::Lines { skip_empty } => {
            for line in text.lines().filter(|l| !*skip_empty || !l.is_empty()) {
                *map.entry(line).or_default() += 1;
            }
        }
    }
    let mut out: Vec<_> = map.into_iter().map(|(word, times)| Count { word, times }).collect();
    out.sort_by(|a, b| b.times.cmp(&a.times).then(a.word.cmp(b.word)));
    out
}

fn main() -> io::Result<()> {
    let mut input = String::new();
    io::stdin().read_to_string(&mut input)?;
    let limit: usize = std::env::args().nth(1).and_then(|s| s.parse().ok()).unwrap_or(10);
    for c in count(&input, &Mode::Words).iter().take(limit) {
        println!("{c}");
    }
    let bytes = b"raw\n";
    let ch = 'x';
    println!("{:?} {} {}", bytes, ch, 0xFF_u8 as i32 + 1_000);
    Ok(())
}
