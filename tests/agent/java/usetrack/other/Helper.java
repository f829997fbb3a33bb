package usetrack.other;

// Called by the sample program but outside its package: not tracked.
public class Helper {
    public static String describe(double value) {
        return String.format("%.1f", value);
    }
}
