package usetrack.bench;

// A CPU-bound program for measuring the usage agent: many small methods of
// its own package, called through static, virtual and interface calls, so
// that the VM's compiler inlines heavily.  Prints the wall and CPU time of
// its timed phase, which starts after a short warm-up that enters every
// method; the CPU time of the main thread does not suffer from other
// processes on a busy machine.
public final class Busy {
    interface Step {
        long apply(long value);
    }

    static final class Mix implements Step {
        public long apply(long value) {
            return rotate(value * 0x9E3779B97F4A7C15L) ^ (value >>> 29);
        }
    }

    static final class Fold implements Step {
        private final long salt;

        Fold(long salt) {
            this.salt = salt;
        }

        public long apply(long value) {
            return value + salt + (value << 7);
        }
    }

    static long rotate(long value) {
        return Long.rotateLeft(value, 13);
    }

    static boolean isPrime(int n) {
        if (n < 2)
            return false;
        for (int d = 2; d * d <= n; d++)
            if (n % d == 0)
                return false;
        return true;
    }

    static int countPrimes(int limit) {
        int count = 0;
        for (int n = 0; n < limit; n++)
            if (isPrime(n))
                count++;
        return count;
    }

    static double[][] multiply(double[][] a, double[][] b) {
        int n = a.length;
        double[][] c = new double[n][n];
        for (int i = 0; i < n; i++)
            for (int k = 0; k < n; k++) {
                double x = a[i][k];
                for (int j = 0; j < n; j++)
                    c[i][j] += x * b[k][j];
            }
        return c;
    }

    static double[][] matrix(int n, int seed) {
        double[][] m = new double[n][n];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                m[i][j] = ((i * 31 + j * 17 + seed) % 97) / 97.0;
        return m;
    }

    static long chain(Step[] steps, long value, int rounds) {
        for (int r = 0; r < rounds; r++)
            for (Step step : steps)
                value = step.apply(value);
        return value;
    }

    static long work(int scale) {
        long result = countPrimes(20000 * scale);
        double[][] m = multiply(matrix(60 * scale, 1), matrix(60 * scale, 2));
        result += (long) m[0][0];
        Step[] steps = {new Mix(), new Fold(3), new Mix(), new Fold(11)};
        result += chain(steps, result, 400000 * scale);
        return result;
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 48;
        long sink = work(1);  // warm-up: every method entered once
        java.lang.management.ThreadMXBean threads = java.lang.management.ManagementFactory.getThreadMXBean();
        long cpuStart = threads.getCurrentThreadCpuTime();
        long start = System.nanoTime();
        for (int i = 0; i < rounds; i++)
            sink += work(4);
        long elapsed = System.nanoTime() - start;
        long cpu = threads.getCurrentThreadCpuTime() - cpuStart;
        System.out.println("wall_ms " + elapsed / 1000000 + " cpu_ms " + cpu / 1000000 + " result " + sink);
    }
}
