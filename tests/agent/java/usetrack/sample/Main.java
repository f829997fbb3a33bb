package usetrack.sample;

import usetrack.other.Helper;

// The program the agent records in the JDK test.  What it calls, each method
// once or many times and from several threads, is listed in test_jdk.cpp.
public class Main {
    static final int[] TABLE = table(8);

    static int[] table(int size) {
        int[] values = new int[size];
        for (int i = 0; i < size; i++)
            values[i] = i * i;
        return values;
    }

    public static void main(String[] args) throws InterruptedException {
        Shape[] shapes = {new Circle(2), new Square(3)};
        double total = 0;
        // Often enough for the VM to compile the hot methods.
        for (int i = 0; i < 200000; i++)
            for (Shape shape : shapes)
                total += shape.area();
        String label = shapes[0].label();

        Counter counter = new Counter();
        Thread[] threads = new Thread[8];
        for (int i = 0; i < threads.length; i++)
            threads[i] = new Thread(new Worker(counter));
        for (Thread thread : threads)
            thread.start();
        for (Thread thread : threads)
            thread.join();

        System.out.println(Helper.describe(total) + " " + label + " " + counter.value() + " "
                           + TABLE[TABLE.length - 1]);
        if (args.length > 100)
            neverCalled();
    }

    static void neverCalled() {
        Unused.run();
    }
}

interface Shape {
    double area();

    default String label() {
        return "shape";
    }
}

class Circle implements Shape {
    private final double radius;

    Circle(double radius) {
        this.radius = radius;
    }

    public double area() {
        return Math.PI * radius * radius;
    }
}

class Square implements Shape {
    private final double side;

    Square(double side) {
        this.side = side;
    }

    public double area() {
        return side * side;
    }
}

class Counter {
    private long count;

    synchronized void add(int amount) {
        count += amount;
    }

    synchronized long value() {
        return count;
    }

    synchronized void reset() {
        count = 0;
    }
}

class Worker implements Runnable {
    private final Counter counter;

    Worker(Counter counter) {
        this.counter = counter;
    }

    public void run() {
        for (int i = 0; i < 10000; i++)
            counter.add(1);
    }
}

class Unused {
    static void run() {
    }
}
